#include "hosts/common/presenter.h"

#include <algorithm>
#include <cmath>

#include "platform/machine.h"

namespace {

pixel_rect pixel_rect_of(const frame_rect& r) { return pixel_rect{r.x, r.y, r.w, r.h}; }

// The text mode's colours for it: yellow on blue, as the game's own boxes.
constexpr std::uint32_t overlay_ink = 0xFFFF55;
constexpr std::uint32_t overlay_paper = 0x0000AA;

// Where a line of `length` characters goes: the bottom row of 25, centred,
// a blank cell either side; the glyphs 8 wide and 16 or 14 high.
pixel_rect overlay_area(int width, int height, std::size_t length, int& cell_height) {
  cell_height = height >= 400 ? 16 : 14;
  const int cells = std::min(static_cast<int>(length) + 2, width / 8);
  const int w = cells * 8;
  if (cells <= 2 || height < cell_height) return pixel_rect{};
  return pixel_rect{(width - w) / 2, height - cell_height, w, cell_height};
}

}  // namespace

// Renders what changed in the machine's picture since the last time. Both
// phases of the cursor are kept, so that blinking costs no rendering.
void presenter::render_if_changed() {
  const std::uint64_t version = frame_version();
  if (version == rendered_) return;
  rendered_ = version;
  const frame_rect area = take_changed_area();
  if (width_ != frame_width() || height_ != frame_height()) {
    width_ = frame_width();
    height_ = frame_height();
    pixels_on_.clear();  // rendered whole below
    pixels_off_.clear();
    unshown_ = pixel_rect{0, 0, width_, height_};
    off_unrendered_ = unshown_;
  }
  render_frame_area(pixels_on_, area, true);
  off_unrendered_ = rect_union(off_unrendered_, pixel_rect_of(area));
  const frame_rect cursor = cursor_area();
  cursor_box_ = pixel_rect_of(cursor);
  cursor_blinks_ = !cursor.empty();
  unshown_ = rect_union(unshown_, pixel_rect_of(area));
}

// The cursor-off phase catches up on what changed: after the picture went
// up, unless it is the phase to show.
void presenter::render_off_phase() {
  if (off_unrendered_.empty()) return;
  const pixel_rect& r = off_unrendered_;
  render_frame_area(pixels_off_, frame_rect{r.x, r.y, r.w, r.h}, false);
  off_unrendered_ = pixel_rect{};
}

bool presenter::cursor_phase(double now) const {
  return !cursor_blinks_ || std::fmod(now, 2 * cursor_blink_phase) < cursor_blink_phase;
}

bool presenter::pointer_changed(bool& shown, int& x, int& y) {
  x = y = -1;
  shown = sink_.pointer_at(x, y);
  return pointer_stale_ || shown != pointer_drawn_ || (shown && (x != pointer_x_ || y != pointer_y_));
}

void presenter::set_overlay(const std::string& line) {
  if (line == overlay_) return;
  overlay_ = line;
  overlay_changed_ = true;
}

const std::vector<std::uint32_t>& presenter::with_overlay(const std::vector<std::uint32_t>& frame) {
  int cell_height = 0;
  const pixel_rect box = overlay_area(width_, height_, overlay_.size(), cell_height);
  if (box.empty() || frame.size() != static_cast<std::size_t>(width_) * height_) return frame;
  composed_ = frame;
  const int cells = box.w / 8;
  for (int c = 0; c < cells; ++c) {
    const std::size_t at = static_cast<std::size_t>(c) - 1;
    const unsigned char ch = c == 0 || c == cells - 1 || at >= overlay_.size() ? ' ' : overlay_[at];
    for (int row = 0; row < cell_height; ++row) {
      const std::uint8_t bits = cell_height == 16 ? font_8x16[ch][row] : font_8x14[ch][row];
      std::uint32_t* line = composed_.data() + static_cast<std::size_t>(box.y + row) * width_ + box.x + c * 8;
      for (int x = 0; x < 8; ++x) line[x] = (bits & (0x80 >> x)) != 0 ? overlay_ink : overlay_paper;
    }
  }
  return composed_;
}

bool presenter::changed(double now) {
  // Cheap on purpose: the frame is rendered only when it is presented.
  if (repaint_all_ || overlay_changed_ || shown_version_ != frame_version() || shown_phase_ != cursor_phase(now))
    return true;
  bool shown = false;
  int x = 0, y = 0;
  return pointer_changed(shown, x, y);
}

void presenter::present(double now) {
  render_if_changed();
  const bool phase = cursor_phase(now);
  if (!phase) render_off_phase();
  const std::vector<std::uint32_t>& machine_frame = phase ? pixels_on_ : pixels_off_;
  const std::vector<std::uint32_t>& frame = overlay_.empty() ? machine_frame : with_overlay(machine_frame);
  int cell_height = 0;
  const pixel_rect overlay_now =
      overlay_.empty() ? pixel_rect{} : overlay_area(width_, height_, overlay_.size(), cell_height);
  const bool whole = repaint_all_ || shown_.size() != frame.size();
  pixel_rect changed{0, 0, width_, height_};
  if (!whole) {
    // Only what was rendered anew, the cursor's cell when its phase turned,
    // and the overlay's place, can differ from what the sink shows.
    pixel_rect area = rect_union(unshown_, rect_union(overlay_shown_, overlay_now));
    if (shown_phase_ != phase) area = rect_union(area, cursor_box_);
    changed = frame_change_within(shown_, frame, width_, height_, area);
    frame_copy(shown_, frame, width_, changed);
  }
  unshown_ = pixel_rect{};
  bool pointer_shown = false;
  int x = -1, y = -1;
  const bool pointer_moved = pointer_changed(pointer_shown, x, y) || whole;
  repaint_all_ = false;  // the sink may ask again while it shows
  sink_.show(picture_update{frame, width_, height_, whole, changed, pointer_moved, pointer_shown, x, y});
  pointer_drawn_ = pointer_shown;
  pointer_x_ = x;
  pointer_y_ = y;
  pointer_stale_ = false;
  // What only later presents need comes after the picture is on its way.
  if (whole) shown_ = frame;
  render_off_phase();
  shown_version_ = rendered_;
  shown_phase_ = phase;
  last_present_ = now;
  overlay_shown_ = overlay_now;
  overlay_changed_ = false;
}

void presenter::present_if_due(double now, double still_until) {
  if (!changed(now)) return;
  // A picture that stays a display refresh goes up as soon as it is drawn,
  // at the wake that is there anyway; one replaced sooner waits its turn.
  const double due = last_present_ + refresh_interval_;
  if (now >= due || still_until >= due) present(now);
}

double presenter::next_due(double now) {
  double due = nothing_due;
  if (changed(now)) due = last_present_ + refresh_interval_;
  if (cursor_blinks_) due = std::min(due, (std::floor(now / cursor_blink_phase) + 1) * cursor_blink_phase);
  return due;
}

// ---- the waits ----

void host_waits::pump() {
  if (host_.pump()) input_arrived_ = true;
}

double host_waits::next_due(double now) { return std::min(picture_.next_due(now), host_.own_due(now)); }

void host_waits::until(double t, bool (*ended)()) {
  // What the program drew before this wait stays until t; a change during
  // the wait (the pointer) goes up at most once a display refresh.
  double still_until = t;
  for (;;) {
    pump();
    double now = host_.now();
    picture_.present_if_due(now, still_until);
    still_until = now;
    now = host_.now();
    if (now >= t || (ended != nullptr && ended())) return;
    // One sleep to t (or to what is due before it), no spinning.
    host_.sleep_until(std::min(t, next_due(now)), false);
  }
}

void host_waits::for_input() {
  pump();
  double now = host_.now();
  picture_.present_if_due(now, now);
  if (!input_arrived_) {
    host_.sleep_until(next_due(now), !picture_.changed(now));
    pump();
    now = host_.now();
    picture_.present_if_due(now, now);
  }
  input_arrived_ = false;
}

void host_waits::offer_input() {
  pump();
  const double now = host_.now();
  picture_.present_if_due(now, now);
}
