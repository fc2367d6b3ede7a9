#include "hosts/web/web_input.h"

#include <cstdint>

#include "hosts/common/dom_keys.h"
#include "hosts/common/frame_fit.h"
#include "hosts/common/pc_keyboard.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_picture.h"
#include "platform/machine.h"

namespace {

// Event kinds and modifier bits as web_library.js sends them.
enum page_event { key_down = 1, modifiers_changed = 2, pointer_moved = 3, button_changed = 4, layer_resized = 5, focus_lost = 6 };
constexpr int held_left_shift = 1, held_right_shift = 2, held_ctrl = 4, held_alt = 8, held_alt_gr = 16;

struct page_input {
  int buttons_down = 0;
  int buttons_unread = 0;  // pressed since the last pointer reading
  std::uint64_t program_moves_followed = 0;
};

page_input input;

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

void move_pointer(int layer_x, int layer_y) {
  int x = 0, y = 0;
  window_to_driver(pointer_layer_fit(), layer_x, layer_y, mouse_driver_width(), mouse_driver_height(), x, y);
  mouse_driver_move(x, y);
}

// values: button bit, down, layer x, layer y.
void take_button(const int* values) {
  move_pointer(values[2], values[3]);
  if (values[1] != 0) {
    input.buttons_down |= values[0];
    input.buttons_unread |= values[0];
  } else {
    input.buttons_down &= ~values[0];
  }
  // A click shorter than the gap between two readings still reaches the next one.
  mouse_driver_buttons(input.buttons_down | input.buttons_unread);
}

// The browser cannot move the real pointer: motion from before the program
// placed the pointer is dropped, so that it does not undo the placing.
void follow_program_moves() {
  const std::uint64_t moves = mouse_driver_program_moves();
  if (moves == input.program_moves_followed) return;
  input.program_moves_followed = moves;
  cx_web_drop_motion();
}

}  // namespace

bool input_pump() {
  follow_program_moves();
  bool arrived = false;
  int values[6] = {};
  char code[32] = {};
  while (const int kind = cx_web_next_event(values, code, sizeof code)) {
    switch (kind) {
      case key_down: take_key(values, code); arrived = true; break;
      case modifiers_changed: keep_shift_bits(modifiers_of(values[0])); break;
      case pointer_moved: move_pointer(values[0], values[1]); arrived = true; break;
      case button_changed: take_button(values); arrived = true; break;
      case layer_resized: picture_pointer_layer_resized(); break;
      case focus_lost:
        // Keys and buttons let go outside the page never report their release.
        keep_shift_bits(pc_modifiers{});
        input.buttons_down = 0;
        mouse_driver_buttons(input.buttons_unread);
        break;
      default: break;
    }
  }
  return arrived;
}

void input_mouse_reading() {
  input_pump();
  mouse_driver_buttons(input.buttons_down | input.buttons_unread);
  input.buttons_unread = 0;  // this reading sees them; the next one sees the hand
}
