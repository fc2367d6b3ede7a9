#include "hosts/web/web_picture.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/common/pointer_arrow.h"
#include "hosts/common/window_canvas.h"
#include "hosts/web/web_bridge.h"
#include "platform/machine.h"

namespace {

constexpr double cursor_blink_phase = 0.25;  // seconds on, then as long off
constexpr double refresh_interval = 1.0 / 60;

struct page_picture {
  // The machine's picture in both cursor phases, as 0xRRGGBB and as the
  // canvas's RGBA bytes, rendered where it changed.
  std::uint64_t rendered = ~std::uint64_t{0};
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels_on, pixels_off;
  std::vector<std::uint32_t> rgba_on, rgba_off;
  pixel_rect unshown;  // frame pixels rendered anew since the last present
  bool cursor_blinks = false;
  pixel_rect cursor_box;  // where the two phases differ

  // What the canvas shows.
  std::vector<std::uint32_t> shown;
  std::uint64_t shown_version = ~std::uint64_t{0};
  bool shown_phase = true;
  double last_present = -1;

  // The pointer layer.
  bool pointer_drawn = false;
  int pointer_x = -1, pointer_y = -1;
  bool pointer_stale = true;  // the layer was resized
  int arrow_scale = 0;
  std::vector<std::uint32_t> arrow;  // RGBA, transparent around the arrow
};

page_picture picture;

pixel_rect pixel_rect_of(const frame_rect& r) { return pixel_rect{r.x, r.y, r.w, r.h}; }

// RGBA bytes in memory order, as ImageData holds them, for an area of the frame.
void to_rgba(const std::vector<std::uint32_t>& pixels, std::vector<std::uint32_t>& rgba, const pixel_rect& area) {
  rgba.resize(pixels.size());
  for (int y = area.y; y < area.y + area.h; ++y) {
    const std::size_t row = static_cast<std::size_t>(y) * picture.width;
    for (std::size_t i = row + area.x; i < row + area.x + area.w; ++i) {
      const std::uint32_t p = pixels[i];
      rgba[i] = 0xFF000000u | (p & 0xFFu) << 16 | (p & 0xFF00u) | (p >> 16 & 0xFFu);
    }
  }
}

// Renders what changed in the machine's picture since the last time. Both
// phases of the cursor are kept, so that blinking costs no rendering.
void render_if_changed() {
  const std::uint64_t version = frame_version();
  if (version == picture.rendered) return;
  picture.rendered = version;
  pixel_rect area = pixel_rect_of(take_changed_area());
  if (picture.width != frame_width() || picture.height != frame_height()) {
    picture.width = frame_width();
    picture.height = frame_height();
    picture.pixels_on.clear();  // rendered whole below
    picture.pixels_off.clear();
    area = pixel_rect{0, 0, picture.width, picture.height};
  }
  const frame_rect machine_area{area.x, area.y, area.w, area.h};
  render_frame_area(picture.pixels_on, machine_area, true);
  render_frame_area(picture.pixels_off, machine_area, false);
  to_rgba(picture.pixels_on, picture.rgba_on, area);
  to_rgba(picture.pixels_off, picture.rgba_off, area);
  picture.cursor_box = pixel_rect_of(cursor_area());
  picture.cursor_blinks = !picture.cursor_box.empty();
  picture.unshown = rect_union(picture.unshown, area);
}

bool cursor_phase(double now) {
  return !picture.cursor_blinks || std::fmod(now, 2 * cursor_blink_phase) < cursor_blink_phase;
}

// The layer pixel of the pointer's tip, or false when the pointer is hidden.
bool pointer_position(int& x, int& y) {
  if (!mouse_driver_pointer_shown()) return false;
  driver_to_window(pointer_layer_fit(), mouse_driver_x(), mouse_driver_y(), mouse_driver_width(), mouse_driver_height(),
                   x, y);
  return true;
}

bool pointer_changed() {
  int x = 0, y = 0;
  const bool shown = pointer_position(x, y);
  return picture.pointer_stale || shown != picture.pointer_drawn ||
         (shown && (x != picture.pointer_x || y != picture.pointer_y));
}

// The arrow as the window draws it: each of its pixels `scale` layer pixels wide.
void make_arrow(int scale) {
  if (scale == picture.arrow_scale) return;
  picture.arrow_scale = scale;
  const int w = pointer_arrow_width * scale, h = pointer_arrow_height * scale;
  picture.arrow.assign(static_cast<std::size_t>(w) * h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const arrow_pixel p = pointer_arrow_at(x / scale, y / scale);
      if (p == arrow_pixel::clear) continue;
      picture.arrow[static_cast<std::size_t>(y) * w + x] = p == arrow_pixel::fill ? 0xFFFFFFFFu : 0xFF000000u;
    }
  }
}

void draw_pointer() {
  picture.pointer_stale = false;
  picture.pointer_drawn = pointer_position(picture.pointer_x, picture.pointer_y);
  if (!picture.pointer_drawn) {
    cx_web_show_pointer(nullptr, 0, 0, 0, 0);
    return;
  }
  make_arrow(std::max(1, pointer_layer_fit().w / 640));  // the arrow grows with the picture
  cx_web_show_pointer(reinterpret_cast<const std::uint8_t*>(picture.arrow.data()),
                      pointer_arrow_width * picture.arrow_scale, pointer_arrow_height * picture.arrow_scale,
                      picture.pointer_x, picture.pointer_y);
}

}  // namespace

fit_rect pointer_layer_fit() {
  fit_rect fit;
  fit.w = std::max(1, cx_web_pointer_layer_width());
  fit.h = std::max(1, cx_web_pointer_layer_height());
  return fit;
}

bool picture_changed(double now) {
  return picture.shown_version != frame_version() || picture.shown_phase != cursor_phase(now) || pointer_changed();
}

void picture_present(double now) {
  render_if_changed();
  const bool phase = cursor_phase(now);
  const std::vector<std::uint32_t>& frame = phase ? picture.pixels_on : picture.pixels_off;
  pixel_rect changed;
  if (picture.shown.size() != frame.size()) {
    changed = pixel_rect{0, 0, picture.width, picture.height};
    picture.shown = frame;
  } else {
    // Only what was rendered anew, and the cursor's cell when its phase
    // turned, can differ from what the canvas shows.
    pixel_rect area = picture.unshown;
    if (picture.shown_phase != phase) area = rect_union(area, picture.cursor_box);
    changed = frame_change_within(picture.shown, frame, picture.width, picture.height, area);
    frame_copy(picture.shown, frame, picture.width, changed);
  }
  picture.unshown = pixel_rect{};
  if (!changed.empty()) {
    const std::vector<std::uint32_t>& rgba = phase ? picture.rgba_on : picture.rgba_off;
    cx_web_present(reinterpret_cast<const std::uint8_t*>(rgba.data()), picture.width, picture.height, changed.x,
                   changed.y, changed.w, changed.h);
  }
  picture.shown_version = picture.rendered;
  picture.shown_phase = phase;
  if (pointer_changed()) draw_pointer();
  picture.last_present = now;
}

void picture_present_if_due(double now) {
  if (now < picture.last_present + refresh_interval) return;
  if (picture_changed(now)) picture_present(now);
}

double picture_last_present() { return picture.last_present; }

double picture_next_due(double now, double latest) {
  double due = latest;
  if (picture_changed(now)) due = std::min(due, picture.last_present + refresh_interval);
  if (picture.cursor_blinks) {
    const double phase_end = (std::floor(now / cursor_blink_phase) + 1) * cursor_blink_phase;
    due = std::min(due, phase_end);
  }
  return due;
}

void picture_pointer_layer_resized() { picture.pointer_stale = true; }
