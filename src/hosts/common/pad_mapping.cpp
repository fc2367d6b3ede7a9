/*
 * Turns pad input into PC keys and keeps the repeat times of held buttons. A stick reading becomes
 * a direction, then the d-pad button that stands for it, so that stick and d-pad share one key
 * table. The held list ties the rest together: a press adds an entry, due() reports those whose
 * time has come and moves them on, and a release or a forgotten pad removes them. The caller
 * supplies the times, in seconds on one clock.
 */
#include "hosts/common/pad_mapping.h"

#include <algorithm>
#include <limits>

#include "platform/pc_scan_codes.h"

namespace {

constexpr int stick_press = 16000;   // of 32767: out of the middle far enough to count
constexpr int stick_release = 8000;  // back this close to the middle to let go

pad_key typed(int character) { return pad_key{true, character, scan_code_of_character(character)}; }
pad_key ordinary(int character, int scan_code) { return pad_key{true, character, scan_code}; }
pad_key extended(int scan_code) { return pad_key{true, 0, scan_code}; }

}  // namespace

pad_key key_of_button(pad_button button, bool yes_no_question) {
  switch (button) {
    case pad_button::up: return extended(pc_scan::up);
    case pad_button::down: return extended(pc_scan::down);
    case pad_button::left: return extended(pc_scan::left);
    case pad_button::right: return extended(pc_scan::right);
    case pad_button::a: return yes_no_question ? typed('y') : ordinary(13, pc_scan::enter);
    case pad_button::b: return yes_no_question ? typed('n') : ordinary(27, pc_scan::escape);
    case pad_button::x:
      return extended(pc_scan::f1 + 1);  // F2: a new battlefield
    // The two screens a pad cannot leave otherwise: Tab moves between the
    // configuration's boxes, F10 leaves the scoresheet.
    case pad_button::y: return ordinary(9, pc_scan::tab);
    case pad_button::back: return extended(pc_scan::f1 + 9);
    case pad_button::left_shoulder: return typed('-');
    case pad_button::right_shoulder: return typed('+');
    case pad_button::start: return ordinary(13, pc_scan::enter);
    default: return pad_key{};
  }
}

bool button_repeats(pad_button button) {
  switch (button) {
    case pad_button::up:
    case pad_button::down:
    case pad_button::left:
    case pad_button::right:
    case pad_button::left_shoulder:
    case pad_button::right_shoulder: return true;
    default: return false;
  }
}

int stick_direction(int axis_value, int held_direction) {
  const int threshold = held_direction != 0 ? stick_release : stick_press;
  // The lower threshold serves only the side already held; the other side needs a full press. At
  // 10000 a stick held at 1 stays at 1, but one at rest stays at 0. At -10000 a stick held at 1
  // gives 0, and only -16000 or beyond gives -1.
  if (axis_value >= threshold && (held_direction >= 0 || axis_value >= stick_press)) return 1;
  if (axis_value <= -threshold && (held_direction <= 0 || axis_value <= -stick_press)) return -1;
  return 0;
}

pad_button stick_button(int axis, int direction) {
  if (direction == 0) return pad_button::none;
  if (axis == 0) return direction < 0 ? pad_button::left : pad_button::right;
  if (axis == 1) return direction < 0 ? pad_button::up : pad_button::down;
  return pad_button::none;
}

void pad_holds::press(int pad, pad_button button, double now) {
  if (button_repeats(button)) held_.push_back(held_input{pad, button, now + pad_repeat_delay});
}

void pad_holds::release(int pad, pad_button button) {
  // Drops every entry of this button on this pad; the same button held on another pad goes on
  // repeating.
  std::erase_if(held_, [&](const held_input& h) { return h.pad == pad && h.button == button; });
}

void pad_holds::forget_pad(int pad) {
  std::erase_if(held_, [&](const held_input& h) { return h.pad == pad; });
}

std::vector<pad_button> pad_holds::due(double now) {
  std::vector<pad_button> buttons;
  for (held_input& h : held_) {
    if (h.next_repeat > now) continue;
    buttons.push_back(h.button);
    // Counting from the planned time keeps the rhythm steady: due at 1.0 and asked at 1.02, the
    // next is 1.067. Asked at 2.0, it is 2.067, and the missed repeats are dropped.
    h.next_repeat =
        now - h.next_repeat > pad_repeat_interval ? now + pad_repeat_interval : h.next_repeat + pad_repeat_interval;
  }
  return buttons;
}

double pad_holds::next_due() const {
  double due = std::numeric_limits<double>::infinity();
  for (const held_input& h : held_) due = std::min(due, h.next_repeat);
  return due;
}
