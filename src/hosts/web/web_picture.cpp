/*
 * Turns the presenter's picture updates into calls on the page. For each update the sink converts
 * the changed rectangle into its own RGBA copy and hands that rectangle over, then redraws the
 * pointer if it moved. The pointer's place goes the other way: the sink reads the mouse driver and
 * maps it to layer pixels. One sink and one presenter serve the whole program.
 */
#include "hosts/web/web_picture.h"

#include <algorithm>
#include <cstdint>
#include <vector>

#include "hosts/common/pointer_arrow.h"
#include "hosts/web/web_bridge.h"
#include "platform/machine.h"

namespace {

class canvas_sink final : public picture_sink {
 public:
  bool pointer_at(int& x, int& y) override;
  void show(const picture_update& update) override;

 private:
  void draw_pointer(const picture_update& update);
  void make_arrow(int scale);

  // What the canvas shows, as the RGBA bytes ImageData holds, kept where
  // it changed.
  std::vector<std::uint32_t> rgba_;
  int arrow_scale_ = 0;
  // Holds the arrow at arrow_scale_; the initial scale 0 matches no real scale, so the first draw
  // builds it.
  std::vector<std::uint32_t> arrow_;  // RGBA, transparent around the arrow
};

canvas_sink sink;
presenter picture(sink);

// The layer pixel of the pointer's tip, or false when the pointer is hidden.
bool canvas_sink::pointer_at(int& x, int& y) {
  if (!mouse_driver_pointer_shown()) return false;
  driver_to_window(pointer_layer_fit(), mouse_driver_x(), mouse_driver_y(), mouse_driver_width(), mouse_driver_height(),
                   x, y);
  return true;
}

void canvas_sink::show(const picture_update& update) {
  const pixel_rect& area = update.changed;
  // At an unchanged size this keeps the pixels converted earlier, so only the changed area needs
  // converting.
  rgba_.resize(update.frame.size());
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * update.width;
    for (std::size_t i = row + area.x; i < row + area.x + area.w; ++i) {
      const std::uint32_t p = update.frame[i];
      // Swaps the lowest and third bytes and makes the pixel opaque: 0x00123456 becomes
      // 0xFF563412, which lies in little-endian memory as 12 34 56 FF.
      rgba_[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
  }
  if (!area.empty()) {
    cx_web_present(reinterpret_cast<const std::uint8_t*>(rgba_.data()), update.width, update.height, area.x, area.y,
                   area.w, area.h);
  }
  if (update.pointer_moved) draw_pointer(update);
}

// The arrow as the window draws it: each of its pixels `scale` layer pixels wide.
void canvas_sink::make_arrow(int scale) {
  if (scale == arrow_scale_) return;
  arrow_scale_ = scale;
  const int w = pointer_arrow_width * scale, h = pointer_arrow_height * scale;
  arrow_.assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const arrow_pixel p = pointer_arrow_at(x / scale, y / scale);
      if (p == arrow_pixel::clear) continue;
      arrow_[static_cast<std::size_t>(y) * w + x] = p == arrow_pixel::fill ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

void canvas_sink::draw_pointer(const picture_update& update) {
  if (!update.pointer_shown) {
    cx_web_show_pointer(nullptr, 0, 0, 0, 0);
    return;
  }
  // A layer 1920 pixels wide gives scale 3; one of 600 divides to 0 and is raised to 1.
  make_arrow(std::max(1, pointer_layer_fit().w / 640));  // the arrow grows with the picture
  cx_web_show_pointer(reinterpret_cast<const std::uint8_t*>(arrow_.data()), pointer_arrow_width * arrow_scale_,
                      pointer_arrow_height * arrow_scale_, update.pointer_x, update.pointer_y);
}

}  // namespace

fit_rect pointer_layer_fit() {
  fit_rect fit;
  fit.w = std::max(1, cx_web_pointer_layer_width());
  fit.h = std::max(1, cx_web_pointer_layer_height());
  return fit;
}

presenter& page_presenter() { return picture; }

void picture_pointer_layer_resized() { picture.redraw_pointer(); }
