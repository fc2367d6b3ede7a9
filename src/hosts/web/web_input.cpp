#include "hosts/web/web_input.h"

#include <cstdint>

#include "hosts/common/dom_keys.h"
#include "hosts/common/frame_fit.h"
#include "hosts/common/pc_keyboard.h"
#include "hosts/common/window_pointer.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_picture.h"
#include "platform/machine.h"

namespace {

// Event kinds and modifier bits as web_library.js sends them.
enum page_event {
  event_key_down = 1,
  event_modifiers = 2,
  event_motion = 3,
  event_button = 4,
  event_layer_resized = 5,
  event_focus_lost = 6,
};
constexpr int held_left_shift = 1, held_right_shift = 2, held_ctrl = 4, held_alt = 8, held_alt_gr = 16;

// The hand on the page's mouse. The browser cannot move the real pointer:
// after the program placed the pointer, it stays there until the hand moves
// the mouse again.
window_pointer pointer;

pc_modifiers modifiers_of(int bits) {
  pc_modifiers held;
  held.left_shift = (bits & held_left_shift) != 0;
  held.right_shift = (bits & held_right_shift) != 0;
  held.ctrl = (bits & held_ctrl) != 0;
  held.alt = (bits & held_alt) != 0;
  held.alt_gr = (bits & held_alt_gr) != 0;
  return held;
}

void keep_shift_bits(const pc_modifiers& held) {
  keyboard_set_shift_state((keyboard_shift_state() & ~bios_shift::held_keys) | shift_bits_of(held));
}

// values: typed character (Unicode, 0 for none), modifier bits, repeat.
void take_key(const int* values, const char* code) {
  const pc_modifiers held = modifiers_of(values[1]);
  keep_shift_bits(held);
  const key_translation key =
      translate_dom_key(code, static_cast<std::uint32_t>(values[0]), held, values[2] != 0, keyboard_shift_state());
  if (key.locks_toggled != 0) keyboard_set_shift_state(keyboard_shift_state() ^ key.locks_toggled);
  if (key.push) keyboard_push(key.character, key.scan_code);
}

}  // namespace

bool input_pump() {
  pointer_batch_begins(pointer);
  bool arrived = false;
  int values[6] = {};
  char code[32] = {};
  int unused_x = 0, unused_y = 0;
  while (const int kind = cx_web_next_event(values, code, sizeof code)) {
    switch (kind) {
      case event_key_down:
        take_key(values, code);
        arrived = true;
        break;
      case event_modifiers: keep_shift_bits(modifiers_of(values[0])); break;
      case event_motion:
        // values: layer x, layer y. Where the program's range holds the
        // pointer, the hand's pointer cannot be moved along: it is hidden.
        pointer_moved(pointer, pointer_layer_fit(), values[0], values[1], unused_x, unused_y);
        arrived = true;
        break;
      case event_button:
        // values: button bit, down, layer x, layer y.
        pointer_button(pointer, pointer_layer_fit(), values[0], values[1] != 0, values[2], values[3]);
        arrived = true;
        break;
      case event_layer_resized: picture_pointer_layer_resized(); break;
      case event_focus_lost:
        // Keys and buttons let go outside the page never report their release.
        keep_shift_bits(pc_modifiers{});
        pointer.buttons_down = 0;
        break;
      default: break;
    }
  }
  pointer_batch_ends(pointer);
  return arrived;
}

void input_mouse_reading() {
  input_pump();
  pointer_reading(pointer);
}
