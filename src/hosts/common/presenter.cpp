#include "hosts/common/presenter.h"

#include <algorithm>
#include <cmath>

#include "platform/machine.h"

namespace {

pixel_rect pixel_rect_of(const frame_rect& r) { return pixel_rect{r.x, r.y, r.w, r.h}; }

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

bool presenter::changed(double now) {
  // Cheap on purpose: the frame is rendered only when it is presented.
  if (repaint_all_ || shown_version_ != frame_version() || shown_phase_ != cursor_phase(now)) return true;
  bool shown = false;
  int x = 0, y = 0;
  return pointer_changed(shown, x, y);
}

void presenter::present(double now) {
  render_if_changed();
  const bool phase = cursor_phase(now);
  if (!phase) render_off_phase();
  const std::vector<std::uint32_t>& frame = phase ? pixels_on_ : pixels_off_;
  const bool whole = repaint_all_ || shown_.size() != frame.size();
  pixel_rect changed{0, 0, width_, height_};
  if (!whole) {
    // Only what was rendered anew, and the cursor's cell when its phase
    // turned, can differ from what the sink shows.
    pixel_rect area = unshown_;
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
