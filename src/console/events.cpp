#include "console/events.h"

#include <string>

#include "console/letter_case.h"
#include "console/mouse.h"
#include "core/computer_choice.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "platform/devices.h"

namespace {

void decode_key(const std::string& key) {
  if (key.size() >= 2) {
    // Extended key: the scan code alone, so Up (72) reads like "H".
    game.key_text = key.substr(1, 1);
  } else {
    game.key_text = lower_case(key);
  }
  game.key_code = game.key_text.empty() ? 0 : static_cast<unsigned char>(game.key_text[0]);
}

}  // namespace

void wait_event() {
  if (game.mouse_present) mouse_show();
  flush_keyboard();

  // A button that is down ends the wait before the keyboard is even asked,
  // so a key typed meanwhile stays for the flush of the next wait.
  for (;;) {
    if (game.mouse_present) mouse_read();
    if (game.mouse_buttons != 0 || key_waiting()) break;
  }

  if (game.mouse_buttons == 0) {
    game.event_buttons = 0;
    decode_key(read_key());
  } else {
    game.event_buttons = game.mouse_buttons;
    game.event_row = game.mouse_row;
    game.event_column = game.mouse_column;
    // A held button repeats with every wait; the pause sets its rate.
    if (game.mouse_buttons == 1) {
      delay(0.2);
    } else if (game.mouse_buttons == 4) {
      delay(0.1);
    }
  }

  if (game.mouse_present) mouse_hide();
}

void wait_any_key() {
  const waiting_for any_key(game_wait::any_key);
  wait_event();
}

void wait_any_key_unless_demonstration() {
  if (demonstration_running()) {
    delay(demonstration_reading_pause);
  } else {
    wait_any_key();
  }
}

void flush_keyboard() {
  // Head and tail words of the type-ahead buffer have zero high bytes, so
  // copying the low byte of the tail makes the buffer empty.
  poke_byte(keyboard_head_address, peek_byte(keyboard_tail_address));
}

void clear_shift_state() { poke_byte(keyboard_shift_address, 0); }

std::string click_answer(int yes_column, int no_column) {
  if (game.event_column == yes_column) return "y";
  if (game.event_column == no_column) return "n";
  return std::string();
}
