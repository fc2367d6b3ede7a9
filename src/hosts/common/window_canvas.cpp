/*
 * Keeps a window-sized picture of a frame, using one tap for each window column and row so that
 * painting looks up its source pixels instead of working out the scaling again. A repaint starts
 * from the rectangle where two frames differ, which window_area_of turns into window pixels for
 * canvas_paint to fill. canvas_resize has to come first, since it sets the size and the fit that
 * the taps are built from. The pointer is drawn into the same pixels, so painting over it erases
 * it and it must then be drawn again.
 */
#include "hosts/common/window_canvas.h"

#include <algorithm>
#include <cmath>

#include "hosts/common/pointer_arrow.h"

namespace {

// A rectangle wholly outside comes back with a width or height of zero or less, which empty()
// catches and which makes a loop over it run zero times.
pixel_rect clip(const pixel_rect& r, int width, int height) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
  return pixel_rect{x0, y0, x1 - x0, y1 - y0};
}

// The taps of one axis: `frame_size` pixels shown over `fit_size` window
// pixels from `offset`, in a window `window_size` pixels long.
std::vector<scale_tap> axis_taps(int window_size, int offset, int fit_size, int frame_size) {
  // Entries the loop below does not reach keep a at -1: they are the border around the picture.
  std::vector<scale_tap> taps(static_cast<std::size_t>(std::max(window_size, 0)));
  // With frame_size 640 and fit_size 1300, repeat is 2, repeated_size 1280 and step about 0.985.
  // Window pixel 1 gets u = 0.977, between repeated pixels 0 and 1, which both show frame pixel 0,
  // so it is a plain copy. Window pixel 2 gets u = 1.962, between repeated pixels 1 and 2, so it
  // mixes frame pixels 0 and 1 with weight 246. frame_size must not be zero.
  const int repeat = std::max(1, fit_size / frame_size);
  const int repeated_size = frame_size * repeat;
  const double step = static_cast<double>(repeated_size) / fit_size;
  for (int i = 0; i < fit_size; ++i) {
    const int at = offset + i;
    if (at < 0 || at >= window_size) continue;
    // The middle of the window pixel, in pixels of the repeated picture.
    const double u = std::max(0.0, (i + 0.5) * step - 0.5);
    const int first = std::min(static_cast<int>(u), repeated_size - 1);
    const int second = std::min(first + 1, repeated_size - 1);
    scale_tap& tap = taps[static_cast<std::size_t>(at)];
    tap.a = first / repeat;
    tap.b = second / repeat;
    tap.weight = tap.a == tap.b ? 0 : static_cast<unsigned>(std::lround((u - first) * 256));
    // A tap names b only if b shows, or span_of would count this window pixel for changes it
    // cannot display. A fraction just below 1 rounds to 256, which is b alone.
    if (tap.weight == 0) tap.b = tap.a;
    if (tap.weight >= 256) {
      tap.a = tap.b;
      tap.weight = 0;
    }
  }
  return taps;
}

void update_taps(window_canvas& canvas, int frame_width, int frame_height) {
  // canvas_resize empties the taps and keeps both sizes at 1 or more, so after it this test fails
  // even for an unchanged size, and the new fit is taken up.
  if (canvas.taps_frame_width == frame_width && canvas.taps_frame_height == frame_height &&
      canvas.column_taps.size() == static_cast<std::size_t>(canvas.width) &&
      canvas.row_taps.size() == static_cast<std::size_t>(canvas.height)) {
    return;
  }
  canvas.column_taps = axis_taps(canvas.width, canvas.fit.x, canvas.fit.w, frame_width);
  canvas.row_taps = axis_taps(canvas.height, canvas.fit.y, canvas.fit.h, frame_height);
  canvas.taps_frame_width = frame_width;
  canvas.taps_frame_height = frame_height;
}

// p mixed with q by weight / 256, each channel rounded.
std::uint32_t mix(std::uint32_t p, std::uint32_t q, unsigned weight) {
  if (weight == 0 || p == q) return p;
  const unsigned keep = 256 - weight;
  // Red and blue share one multiplication: blue's largest sum, 255 * 256 + 128, stays below red's
  // bits, and red's still fits in 32. A channel of 255 mixed with 0 at weight 64 gives (255 * 192
  // + 128) >> 8 = 191.
  const std::uint32_t red_blue = ((p & 0xFF00FFu) * keep + (q & 0xFF00FFu) * weight + 0x800080u) >> 8 & 0xFF00FFu;
  const std::uint32_t green = ((p & 0x00FF00u) * keep + (q & 0x00FF00u) * weight + 0x008000u) >> 8 & 0x00FF00u;
  return red_blue | green;
}

// The window span [from, to) whose taps reach frame pixels [first, last] of one axis.
void span_of(const std::vector<scale_tap>& taps, int first, int last, int& from, int& to) {
  // When no tap matches, from stays above to and the span is empty. That can happen in a picture
  // smaller than the frame, where some frame pixels fall between the taps.
  from = static_cast<int>(taps.size());
  to = 0;
  for (int i = 0; i < static_cast<int>(taps.size()); ++i) {
    const scale_tap& tap = taps[static_cast<std::size_t>(i)];
    if (tap.a < 0 || tap.b < first || tap.a > last) continue;
    from = std::min(from, i);
    to = i + 1;
  }
}

}  // namespace

void canvas_resize(window_canvas& canvas, int width, int height) {
  canvas.width = std::max(width, 1);
  canvas.height = std::max(height, 1);
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
  canvas.fit = fit_picture(canvas.width, canvas.height);
  canvas.column_taps.clear();
  canvas.row_taps.clear();
}

pixel_rect frame_change(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                        int frame_width, int frame_height) {
  return frame_change_within(before, after, frame_width, frame_height, pixel_rect{0, 0, frame_width, frame_height});
}

pixel_rect frame_change_within(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                               int frame_width, int frame_height, const pixel_rect& wanted) {
  const std::size_t size = static_cast<std::size_t>(frame_width) * frame_height;
  // Frames of another size cannot be compared, so the whole frame counts as changed, even beyond
  // the wanted area.
  if (before.size() != size || after.size() != size) return pixel_rect{0, 0, frame_width, frame_height};
  const pixel_rect area = clip(wanted, frame_width, frame_height);
  if (area.empty()) return pixel_rect{};
  int top = frame_height, bottom = -1, left = frame_width, right = -1;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::uint32_t* a = &before[static_cast<std::size_t>(y) * frame_width];
    const std::uint32_t* b = &after[static_cast<std::size_t>(y) * frame_width];
    if (std::equal(a + area.x, a + area.x + area.w, b + area.x)) continue;
    top = std::min(top, y);
    bottom = y;
    // The row is known to differ inside the area, so both scans stop there without a bounds check.
    int first = area.x;
    while (a[first] == b[first]) ++first;
    int last = area.x + area.w - 1;
    while (a[last] == b[last]) --last;
    left = std::min(left, first);
    right = std::max(right, last);
  }
  if (bottom < 0) return pixel_rect{};
  return pixel_rect{left, top, right - left + 1, bottom - top + 1};
}

void frame_copy(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from, int frame_width,
                const pixel_rect& area) {
  // The area is not clipped here: it must lie inside a frame that is frame_width wide.
  if (area.empty() || to.size() != from.size()) return;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * frame_width;
    std::copy(from.begin() + static_cast<long>(row + area.x), from.begin() + static_cast<long>(row + area.x + area.w),
              to.begin() + static_cast<long>(row + area.x));
  }
}

pixel_rect window_area_of(window_canvas& canvas, const pixel_rect& frame_area, int frame_width, int frame_height) {
  if (frame_area.empty()) return pixel_rect{};
  update_taps(canvas, frame_width, frame_height);
  int x0 = 0, x1 = 0, y0 = 0, y1 = 0;
  span_of(canvas.column_taps, frame_area.x, frame_area.x + frame_area.w - 1, x0, x1);
  span_of(canvas.row_taps, frame_area.y, frame_area.y + frame_area.h - 1, y0, y1);
  return clip(pixel_rect{x0, y0, x1 - x0, y1 - y0}, canvas.width, canvas.height);
}

void canvas_paint(window_canvas& canvas, const pixel_rect& area, const std::vector<std::uint32_t>& frame,
                  int frame_width, int frame_height) {
  const pixel_rect r = clip(area, canvas.width, canvas.height);
  if (r.empty()) return;
  update_taps(canvas, frame_width, frame_height);
  const bool frame_complete = frame.size() >= static_cast<std::size_t>(frame_width) * frame_height;
  const scale_tap* columns = &canvas.column_taps[static_cast<std::size_t>(r.x)];
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::uint32_t* out = &canvas.pixels[static_cast<std::size_t>(y) * canvas.width + r.x];
    const scale_tap& row = canvas.row_taps[static_cast<std::size_t>(y)];
    // This comes before the row pointers are formed, because a border row has a at -1 and a short
    // frame may lack the rows.
    if (!frame_complete || row.a < 0) {
      std::fill(out, out + r.w, 0u);
      continue;
    }
    const std::uint32_t* upper = &frame[static_cast<std::size_t>(row.a) * frame_width];
    const std::uint32_t* lower = &frame[static_cast<std::size_t>(row.b) * frame_width];
    // Most window pixels fall inside one frame pixel: they are copied.
    const auto across = [&](const std::uint32_t* line, const scale_tap& column) {
      // The top byte is dropped so that copied pixels have the same form as mixed ones.
      const std::uint32_t p = line[column.a] & 0xFFFFFFu;
      return column.weight == 0 ? p : mix(p, line[column.b] & 0xFFFFFFu, column.weight);
    };
    for (int i = 0; i < r.w; ++i) {
      const scale_tap& column = columns[i];
      if (column.a < 0) {
        out[i] = 0;
      } else if (row.weight == 0) {
        out[i] = across(upper, column);
      } else {
        // Blending runs along both rows first and then between them, so up to four frame pixels
        // meet here.
        out[i] = mix(across(upper, column), across(lower, column), row.weight);
      }
    }
  }
}

pixel_rect canvas_draw_pointer(window_canvas& canvas, int x, int y, int scale) {
  const pixel_rect covered =
      clip(pixel_rect{x, y, pointer_arrow_width * scale, pointer_arrow_height * scale}, canvas.width, canvas.height);
  for (int wy = covered.y; wy < covered.y + covered.h; ++wy) {
    for (int wx = covered.x; wx < covered.x + covered.w; ++wx) {
      // The clipped rectangle never starts before x or y, so these offsets are not negative: with
      // x = -3 and scale 2, window column 0 shows arrow column 1.
      const arrow_pixel p = pointer_arrow_at((wx - x) / scale, (wy - y) / scale);
      if (p == arrow_pixel::clear) continue;
      canvas.pixels[static_cast<std::size_t>(wy) * canvas.width + wx] = p == arrow_pixel::fill ? 0xFFFFFFu : 0u;
    }
  }
  return covered;
}

pixel_rect rect_union(const pixel_rect& a, const pixel_rect& b) {
  // An empty rectangle is left out, as its position would otherwise stretch the union.
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return pixel_rect{x0, y0, x1 - x0, y1 - y0};
}
