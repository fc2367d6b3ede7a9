// Video modes, the palette, the viewport and the world window.
#include <algorithm>
#include <cmath>

#include "platform/display.h"
#include "platform/display_state.h"
#include "platform/rounding.h"

video_adapter video;

const std::array<int, 16> default_palette = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

std::uint32_t rgb_of_color_value(int value) {
  // Bits 2, 1, 0 are red, green, blue at two thirds; bits 5, 4, 3 the same at one third.
  auto channel = [value](int strong_bit, int weak_bit) {
    return static_cast<std::uint32_t>(170 * ((value >> strong_bit) & 1) + 85 * ((value >> weak_bit) & 1));
  };
  return channel(2, 5) << 16 | channel(1, 4) << 8 | channel(0, 3);
}

namespace {

void home_pen() {
  video.pen_x = coordinate_x_of((video.view_x1 + video.view_x2) / 2);
  video.pen_y = coordinate_y_of((video.view_y1 + video.view_y2) / 2);
}

// Keeps a pixel coordinate in a range where the line and fill arithmetic
// cannot overflow; anything that far out is clipped anyway.
long bounded_pixel(double value) {
  if (!(value > -32768.0)) return -32768;
  if (value > 32767.0) return 32767;
  return round_even(value);
}

}  // namespace

int text_row_height(int mode) { return mode == 9 ? 14 : 16; }

void reset_adapter(int mode) {
  video.mode = mode;
  video.pixel_width = 640;
  video.pixel_height = mode == 9 ? 350 : (mode == 0 ? 400 : 480);
  video.cell_height = text_row_height(mode);
  video.rows = mode == 12 ? 30 : 25;
  video.palette = default_palette;
  video.foreground = mode == 0 ? 7 : 15;
  video.background = 0;
  video.border_value = 0;
  std::fill(video.pixels.begin(), video.pixels.end(), std::uint8_t{0});
  clear_all_cells(mode == 0 ? 7 : video.foreground);
  video.cursor_row = 1;
  video.cursor_column = 1;
  video.cursor_visible = false;
  video.cursor_start = 6;
  video.cursor_stop = 7;
  video.view_x1 = 0;
  video.view_y1 = 0;
  video.view_x2 = video.pixel_width - 1;
  video.view_y2 = video.pixel_height - 1;
  video.world_set = false;
  home_pen();
  mark_all_changed();
  picture_changed();
}

void set_graphics_mode(int mode) {
  reset_adapter(mode == 9 ? 9 : 12);
}

void set_palette(const std::array<int, 16>& table) {
  bool changed = false;
  for (std::size_t i = 0; i < table.size(); ++i) {
    if (table[i] == -1 || video.palette[i] == (table[i] & 63)) continue;
    video.palette[i] = table[i] & 63;
    changed = true;
  }
  if (changed) {
    mark_all_changed();
    picture_changed();
  }
}

void set_viewport(int x1, int y1, int x2, int y2, int fill, int border) {
  if (video.mode == 0) return;
  const int right = video.pixel_width - 1;
  const int bottom = video.pixel_height - 1;
  video.view_x1 = std::clamp(std::min(x1, x2), 0, right);
  video.view_x2 = std::clamp(std::max(x1, x2), 0, right);
  video.view_y1 = std::clamp(std::min(y1, y2), 0, bottom);
  video.view_y2 = std::clamp(std::max(y1, y2), 0, bottom);
  // The frame lies just outside the viewport; the screen edge clips it.
  for (int y = video.view_y1 - 1; y <= video.view_y2 + 1; ++y) {
    for (int x = video.view_x1 - 1; x <= video.view_x2 + 1; ++x) {
      if (x < 0 || y < 0 || x > right || y > bottom) continue;
      const bool on_frame = x < video.view_x1 || x > video.view_x2 || y < video.view_y1 || y > video.view_y2;
      video.pixels[static_cast<std::size_t>(y) * frame_storage_width + static_cast<std::size_t>(x)] =
          static_cast<std::uint8_t>((on_frame ? border : fill) & 15);
    }
  }
  mark_changed(std::max(video.view_x1 - 1, 0), std::max(video.view_y1 - 1, 0), std::min(video.view_x2 + 1, right),
               std::min(video.view_y2 + 1, bottom));
  home_pen();
  picture_changed();
}

void set_world(double wx1, double wy1, double wx2, double wy2) {
  if (wx1 == wx2 || wy1 == wy2) return;  // no mapping onto a line
  video.world_set = true;
  video.world_x1 = wx1;
  video.world_y1 = wy1;
  video.world_x2 = wx2;
  video.world_y2 = wy2;
  home_pen();
}

// Pixels per world unit; the world's edges fall on the viewport's edge pixels.
double world_scale_x() { return (video.view_x2 - video.view_x1) / (video.world_x2 - video.world_x1); }
double world_scale_y() { return (video.view_y2 - video.view_y1) / (video.world_y2 - video.world_y1); }

long pixel_x_of(double x) {
  if (!video.world_set) return bounded_pixel(video.view_x1 + x);
  return bounded_pixel(video.view_x1 + (x - video.world_x1) * world_scale_x());
}

long pixel_y_of(double y) {
  if (!video.world_set) return bounded_pixel(video.view_y1 + y);
  // y grows upward: world_y1 lies on the bottom edge.
  return bounded_pixel(video.view_y2 - (y - video.world_y1) * world_scale_y());
}

double coordinate_x_of(long pixel_x) {
  if (!video.world_set) return static_cast<double>(pixel_x - video.view_x1);
  const double scale = world_scale_x();
  if (scale == 0) return video.world_x1;  // a viewport one pixel wide
  return video.world_x1 + (pixel_x - video.view_x1) / scale;
}

double coordinate_y_of(long pixel_y) {
  if (!video.world_set) return static_cast<double>(pixel_y - video.view_y1);
  const double scale = world_scale_y();
  if (scale == 0) return video.world_y1;
  return video.world_y1 + (video.view_y2 - pixel_y) / scale;
}
