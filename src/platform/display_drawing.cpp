// Pixel, line, circle and flood-fill drawing in the graphics modes, clipped
// to the viewport.
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "platform/display.h"
#include "platform/display_state.h"
#include "platform/rounding.h"

void draw_pixel_line(long x1, long y1, long x2, long y2, int color) {
  const long dx = std::labs(x2 - x1);
  const long dy = -std::labs(y2 - y1);
  const long step_x = x1 < x2 ? 1 : -1;
  const long step_y = y1 < y2 ? 1 : -1;
  long error = dx + dy;
  for (;;) {
    plot_clipped(x1, y1, color);
    if (x1 == x2 && y1 == y2) break;
    const long doubled = 2 * error;
    if (doubled >= dy) {
      error += dy;
      x1 += step_x;
    }
    if (doubled <= dx) {
      error += dx;
      y1 += step_y;
    }
  }
}

void pset(double x, double y, int color) {
  video.pen_x = x;
  video.pen_y = y;
  if (video.mode == 0) return;
  plot_clipped(pixel_x_of(x), pixel_y_of(y), color);
  picture_changed();
}

void pset(double x, double y) { pset(x, y, video.foreground); }

void line_to(double x, double y, int color) {
  const long from_x = pixel_x_of(video.pen_x);
  const long from_y = pixel_y_of(video.pen_y);
  video.pen_x = x;
  video.pen_y = y;
  if (video.mode == 0) return;
  draw_pixel_line(from_x, from_y, pixel_x_of(x), pixel_y_of(y), color);
  picture_changed();
}

namespace {

void plot_four(long cx, long cy, long x, long y, int color) {
  plot_clipped(cx + x, cy + y, color);
  plot_clipped(cx - x, cy + y, color);
  plot_clipped(cx + x, cy - y, color);
  plot_clipped(cx - x, cy - y, color);
}

// Midpoint ellipse with whole-pixel radii: an 8-connected closed outline.
void draw_ellipse(long cx, long cy, long a, long b, int color) {
  if (b == 0) {
    draw_pixel_line(cx - a, cy, cx + a, cy, color);
    return;
  }
  const double a2 = static_cast<double>(a) * a;
  const double b2 = static_cast<double>(b) * b;
  long x = 0;
  long y = b;
  double dx = 0;
  double dy = 2 * a2 * y;
  double d1 = b2 - a2 * b + 0.25 * a2;
  while (dx < dy) {
    plot_four(cx, cy, x, y, color);
    ++x;
    dx += 2 * b2;
    if (d1 < 0) {
      d1 += dx + b2;
    } else {
      --y;
      dy -= 2 * a2;
      d1 += dx - dy + b2;
    }
  }
  double d2 = b2 * (x + 0.5) * (x + 0.5) + a2 * (y - 1.0) * (y - 1.0) - a2 * b2;
  while (y > 0) {
    plot_four(cx, cy, x, y, color);
    --y;
    dy -= 2 * a2;
    if (d2 > 0) {
      d2 += a2 - dy;
    } else {
      ++x;
      dx += 2 * b2;
      d2 += dx - dy + a2;
    }
  }
  // The flat ends: a thin ellipse reaches its last row before its full width.
  for (long run = x; run <= a; ++run) plot_four(cx, cy, run, 0, color);
}

}  // namespace

void circle(double x, double y, double r, int color) {
  video.pen_x = x;
  video.pen_y = y;
  if (video.mode == 0) return;
  // The radius counts along x; the vertical one makes up for the pixel shape
  // (a 4:3 picture of pixel_width x pixel_height pixels).
  const double radius_x = std::fabs(r * (video.world_set ? world_scale_x() : 1.0));
  const double aspect = 4.0 / 3.0 * video.pixel_height / video.pixel_width;
  const double radius_y = radius_x * aspect;
  const long a = radius_x < 4096 ? round_even(radius_x) : 4096;
  const long b = radius_y < 4096 ? round_even(radius_y) : 4096;
  draw_ellipse(pixel_x_of(x), pixel_y_of(y), a, b, color);
  picture_changed();
}

void circle(double x, double y, double r) { circle(x, y, r, video.foreground); }

void paint(double x, double y, int fill, int border) {
  video.pen_x = x;
  video.pen_y = y;
  if (video.mode == 0) return;
  const long start_x = pixel_x_of(x);
  const long start_y = pixel_y_of(y);
  fill &= 15;
  border &= 15;
  if (!inside_viewport(start_x, start_y)) return;
  auto index_of = [](long px, long py) { return static_cast<std::size_t>(py) * frame_storage_width + static_cast<std::size_t>(px); };
  if (video.pixels[index_of(start_x, start_y)] == border) return;

  // Scanline fill, 4-connected so that a diagonal step in an outline holds.
  // Visit marks let it cross pixels that already have the fill colour; they
  // carry the number of the fill that set them, so that no call has to clear
  // a whole frame of them first.
  static std::vector<std::uint8_t> visit_mark;
  static std::uint8_t this_fill = 0;
  if (visit_mark.size() != video.pixels.size()) {
    visit_mark.assign(video.pixels.size(), 0);
    this_fill = 0;
  }
  if (++this_fill == 0) {
    std::fill(visit_mark.begin(), visit_mark.end(), std::uint8_t{0});
    this_fill = 1;
  }
  std::uint8_t* const pixels = video.pixels.data();
  std::uint8_t* const marks = visit_mark.data();
  const std::uint8_t mark = this_fill;
  const auto wall = static_cast<std::uint8_t>(border);
  auto open = [=](std::size_t at) { return marks[at] != mark && pixels[at] != wall; };
  static std::vector<std::pair<long, long>> seeds;
  seeds.clear();
  seeds.emplace_back(start_x, start_y);
  while (!seeds.empty()) {
    const auto [seed_x, py] = seeds.back();
    seeds.pop_back();
    const std::size_t row = index_of(0, py);
    if (!open(row + static_cast<std::size_t>(seed_x))) continue;
    long left = seed_x;
    while (left > video.view_x1 && open(row + static_cast<std::size_t>(left - 1))) --left;
    long right = seed_x;
    while (right < video.view_x2 && open(row + static_cast<std::size_t>(right + 1))) ++right;
    std::fill(marks + row + left, marks + row + right + 1, mark);
    std::fill(pixels + row + left, pixels + row + right + 1, static_cast<std::uint8_t>(fill));
    mark_changed(static_cast<int>(left), static_cast<int>(py), static_cast<int>(right), static_cast<int>(py));
    // One seed for each open run of the rows above and below.
    for (const long ny : {py - 1, py + 1}) {
      if (ny < video.view_y1 || ny > video.view_y2) continue;
      const std::size_t next_row = index_of(0, ny);
      bool in_run = false;
      for (long px = left; px <= right; ++px) {
        const bool here = open(next_row + static_cast<std::size_t>(px));
        if (here && !in_run) seeds.emplace_back(px, ny);
        in_run = here;
      }
    }
  }
  picture_changed();
}
