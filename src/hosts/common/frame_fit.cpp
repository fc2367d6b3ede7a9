#include "hosts/common/frame_fit.h"

#include <algorithm>
#include <cstdint>

fit_rect fit_picture(int window_width, int window_height) {
  fit_rect fit;
  // The largest 4:3 area: full width when the window is taller than 4:3,
  // full height otherwise.
  const std::int64_t width = std::max(window_width, 1), height = std::max(window_height, 1);
  if (width * 3 <= height * 4) {
    fit.w = static_cast<int>(width);
    fit.h = static_cast<int>(std::max<std::int64_t>(1, width * 3 / 4));
  } else {
    fit.h = static_cast<int>(height);
    fit.w = static_cast<int>(std::max<std::int64_t>(1, height * 4 / 3));
  }
  fit.x = (window_width - fit.w) / 2;
  fit.y = (window_height - fit.h) / 2;
  return fit;
}

void window_to_driver(const fit_rect& fit, int wx, int wy, int width, int height, int& x, int& y) {
  const std::int64_t dx = static_cast<std::int64_t>(wx - fit.x) * width;
  const std::int64_t dy = static_cast<std::int64_t>(wy - fit.y) * height;
  // Floor division, so that pixels left of the picture do not round to 0 from both sides.
  const auto floor_div = [](std::int64_t a, std::int64_t b) { return a >= 0 ? a / b : -((-a + b - 1) / b); };
  x = static_cast<int>(std::clamp<std::int64_t>(floor_div(dx, fit.w), 0, width - 1));
  y = static_cast<int>(std::clamp<std::int64_t>(floor_div(dy, fit.h), 0, height - 1));
}

void driver_to_window(const fit_rect& fit, int x, int y, int width, int height, int& wx, int& wy) {
  // The middle of the window pixels that map back onto this driver pixel.
  const auto middle = [](int index, int size, int window_size) {
    const auto first = [&](int i) {
      return static_cast<int>((static_cast<std::int64_t>(i) * window_size + size - 1) / size);
    };
    const int from = first(index), to = first(index + 1);
    return to > from ? (from + to - 1) / 2 : std::min(from, window_size - 1);
  };
  wx = fit.x + middle(x, width, fit.w);
  wy = fit.y + middle(y, height, fit.h);
}
