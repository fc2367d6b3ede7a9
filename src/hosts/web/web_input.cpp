#include "hosts/web/web_input.h"

#include <emscripten.h>

#include <cstdint>

#include "flow/host_view.h"
#include "hosts/common/dom_keys.h"
#include "hosts/common/frame_fit.h"
#include "hosts/common/pad_mapping.h"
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
  event_pad_button = 7,
  event_pad_axis = 8,
  event_pad_gone = 9,
};
constexpr int held_left_shift = 1, held_right_shift = 2, held_ctrl = 4, held_alt = 8, held_alt_gr = 16;

// The hand on the page's mouse. The browser cannot move the real pointer:
// after the program placed the pointer, it stays there until the hand moves
// the mouse again.
window_pointer pointer;

// The pads' held inputs that repeat, and the left stick's held direction
// of each pad the page numbers (x then y).
pad_holds pad_held;
constexpr int pads_known = 4;
int stick_held[pads_known][2] = {};

double pad_now() { return emscripten_get_now() / 1000; }

bool push_pad_key(pad_button button) {
  const pad_key key = key_of_button(button, view_waiting().what == game_wait::yes_no);
  return key.push && keyboard_push(key.character, key.scan_code);
}

bool pad_pressed(int pad, pad_button button, bool down) {
  if (!down) {
    pad_held.release(pad, button);
    return false;
  }
  pad_held.press(pad, button, pad_now());
  return push_pad_key(button);
}

// values: pad, axis (0 x, 1 y of the left stick), value (-32768 to 32767).
bool pad_stick_moved(const int* values) {
  const int pad = values[0], axis = values[1];
  if (pad < 0 || pad >= pads_known || axis < 0 || axis > 1) return false;
  int& held_direction = stick_held[pad][axis];
  const int direction = stick_direction(values[2], held_direction);
  if (direction == held_direction) return false;
  if (held_direction != 0) pad_held.release(pad, stick_button(axis, held_direction));
  held_direction = direction;
  return direction != 0 && pad_pressed(pad, stick_button(axis, direction), true);
}

// What the page was last told the game waits for.
game_wait_now told{game_wait::nothing, -1, 0};

const char* wait_name(game_wait what) {
  switch (what) {
    case game_wait::any_key: return "any_key";
    case game_wait::yes_no: return "yes_no";
    case game_wait::text_field: return "text_field";
    case game_wait::battle_key: return "battle_key";
    case game_wait::menu: return "menu";
    case game_wait::scoresheet: return "scoresheet";
    default: return "nothing";
  }
}

void tell_waiting() {
  const game_wait_now now = view_waiting();
  if (now.what == told.what && now.field_length == told.field_length) return;
  told = now;
  cx_web_waiting(wait_name(now.what), now.field_length);
}

void pad_gone(int pad) {
  pad_held.forget_pad(pad);
  if (pad >= 0 && pad < pads_known) stick_held[pad][0] = stick_held[pad][1] = 0;
}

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
  tell_waiting();
  pointer_batch_begins(pointer);
  bool arrived = false;
  int values[6] = {};
  char code[32] = {};
  int unused_x = 0, unused_y = 0;
  // A pad's buttons have no events: while one is connected, each pump looks
  // at it and the page queues what changed.
  if (cx_web_poll_pads() != 0) {
    for (const pad_button button : pad_held.due(pad_now())) arrived = push_pad_key(button) || arrived;
  }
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
      case event_pad_button:
        // values: pad, button (the standard layout's index), down.
        arrived = pad_pressed(values[0], static_cast<pad_button>(values[1]), values[2] != 0) || arrived;
        break;
      case event_pad_axis: arrived = pad_stick_moved(values) || arrived; break;
      case event_pad_gone: pad_gone(values[0]); break;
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
