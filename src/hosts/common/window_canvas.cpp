#include "hosts/common/window_canvas.h"

#include <algorithm>

#include "hosts/common/pointer_arrow.h"

namespace {

pixel_rect clip(const pixel_rect& r, int width, int height) {
  const int x0 = std::max(r.x, 0), y0 = std::max(r.y, 0);
  const int x1 = std::min(r.x + r.w, width), y1 = std::min(r.y + r.h, height);
  return pixel_rect{x0, y0, x1 - x0, y1 - y0};
}

// First window offset that shows frame pixel `index`: the inverse of
// window offset -> offset * frame_size / window_size, rounded down.
int first_window_offset(int index, int frame_size, int window_size) {
  return static_cast<int>((static_cast<long long>(index) * window_size + frame_size - 1) / frame_size);
}

}  // namespace

void canvas_resize(window_canvas& canvas, int width, int height) {
  canvas.width = std::max(width, 1);
  canvas.height = std::max(height, 1);
  canvas.pixels.assign(static_cast<std::size_t>(canvas.width) * canvas.height, 0);
  canvas.fit = fit_picture(canvas.width, canvas.height);
}

pixel_rect frame_change(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                        int frame_width, int frame_height) {
  return frame_change_within(before, after, frame_width, frame_height, pixel_rect{0, 0, frame_width, frame_height});
}

pixel_rect frame_change_within(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                               int frame_width, int frame_height, const pixel_rect& wanted) {
  const std::size_t size = static_cast<std::size_t>(frame_width) * frame_height;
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
  if (area.empty() || to.size() != from.size()) return;
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * frame_width;
    std::copy(from.begin() + static_cast<long>(row + area.x), from.begin() + static_cast<long>(row + area.x + area.w),
              to.begin() + static_cast<long>(row + area.x));
  }
}

pixel_rect window_area_of(const window_canvas& canvas, const pixel_rect& frame_area, int frame_width,
                          int frame_height) {
  if (frame_area.empty()) return pixel_rect{};
  const fit_rect& fit = canvas.fit;
  const int x0 = fit.x + first_window_offset(frame_area.x, frame_width, fit.w);
  const int x1 = fit.x + first_window_offset(frame_area.x + frame_area.w, frame_width, fit.w);
  const int y0 = fit.y + first_window_offset(frame_area.y, frame_height, fit.h);
  const int y1 = fit.y + first_window_offset(frame_area.y + frame_area.h, frame_height, fit.h);
  return clip(pixel_rect{x0, y0, x1 - x0, y1 - y0}, canvas.width, canvas.height);
}

void canvas_paint(window_canvas& canvas, const pixel_rect& area, const std::vector<std::uint32_t>& frame,
                  int frame_width, int frame_height) {
  const pixel_rect r = clip(area, canvas.width, canvas.height);
  if (r.empty()) return;
  const fit_rect& fit = canvas.fit;
  const bool frame_complete = frame.size() >= static_cast<std::size_t>(frame_width) * frame_height;
  std::vector<int> source_x(r.w);
  for (int i = 0; i < r.w; ++i) {
    const int offset = r.x + i - fit.x;
    source_x[i] = offset >= 0 && offset < fit.w ? static_cast<int>(static_cast<long long>(offset) * frame_width / fit.w) : -1;
  }
  for (int y = r.y; y < r.y + r.h; ++y) {
    std::uint32_t* out = &canvas.pixels[static_cast<std::size_t>(y) * canvas.width + r.x];
    const int offset = y - fit.y;
    if (!frame_complete || offset < 0 || offset >= fit.h) {
      std::fill(out, out + r.w, 0u);
      continue;
    }
    const std::uint32_t* row = &frame[static_cast<std::size_t>(static_cast<long long>(offset) * frame_height / fit.h) * frame_width];
    for (int i = 0; i < r.w; ++i) out[i] = source_x[i] >= 0 ? row[source_x[i]] & 0xFFFFFFu : 0u;
  }
}

pixel_rect canvas_draw_pointer(window_canvas& canvas, int x, int y, int scale) {
  const pixel_rect covered =
      clip(pixel_rect{x, y, pointer_arrow_width * scale, pointer_arrow_height * scale}, canvas.width, canvas.height);
  for (int wy = covered.y; wy < covered.y + covered.h; ++wy) {
    for (int wx = covered.x; wx < covered.x + covered.w; ++wx) {
      const arrow_pixel p = pointer_arrow_at((wx - x) / scale, (wy - y) / scale);
      if (p == arrow_pixel::clear) continue;
      canvas.pixels[static_cast<std::size_t>(wy) * canvas.width + wx] = p == arrow_pixel::fill ? 0xFFFFFFu : 0u;
    }
  }
  return covered;
}

pixel_rect rect_union(const pixel_rect& a, const pixel_rect& b) {
  if (a.empty()) return b;
  if (b.empty()) return a;
  const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
  const int x1 = std::max(a.x + a.w, b.x + b.w), y1 = std::max(a.y + a.h, b.y + b.h);
  return pixel_rect{x0, y0, x1 - x0, y1 - y0};
}
