/*
 * Tests how waiting for input turns keys and mouse clicks into the event fields of the game state.
 * Scripted input arrives during a wait, whereas keyboard_push fills the type-ahead buffer at once,
 * and the tests use that difference to prove that old keys are dropped. Each test starts without a
 * mouse, and with_mouse switches one on where clicks matter. A key event leaves the mouse cell
 * alone and a mouse event leaves the last key alone, so tests plant known values first. The
 * remaining tests cover the keyboard buffer, the shift state and the program's end.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/events.h"
#include "console/mouse.h"
#include "console/program_end.h"
#include "console_fixture.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

class events : public console_test {
 protected:
  // The battle screen's VGA mode with a mouse driver, as from the battle on.
  static void with_mouse() {
    // This mode has 30 text rows, which the click at row 30 further down needs.
    set_graphics_mode(12);
    game.video_mode = 12;
    mouse_init();
    ASSERT_NE(game.mouse_present, 0);
  }
};

struct key_case {
  const char* script_line;
  std::string text;
  int code;
};

// Letters are turned to lower case, including accented ones such as 142 to 132, while 146 stays as
// it is. Keys without a character are reported by their scan code as if it were one, so Up (72)
// reads as "H", and F1 (59) cannot be told from ";".
TEST_F(events, keys_are_decoded_into_text_and_code) {
  const key_case cases[] = {
      {"key A", "a", 97},
      {"key a", "a", 97},
      {"key Y", "y", 121},
      {"key 1", "1", 49},
      {"key #142", std::string(1, static_cast<char>(132)), 132},
      {"key #153", std::string(1, static_cast<char>(148)), 148},
      {"key #146", std::string(1, static_cast<char>(146)), 146},
      {"key Enter", "\r", 13},
      {"key Esc", "\x1b", 27},
      {"key Backspace", "\b", 8},
      {"key Up", "H", 72},
      {"key F1", ";", 59},
      {"key ;", ";", 59},
      {"key 0#121", "y", 121},  // Alt+2 reads like "y"
      {"key Del", "S", 83},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.script_line);
    script({c.script_line});
    wait_event();
    EXPECT_EQ(game.event_buttons, 0);
    EXPECT_EQ(game.key_text, c.text);
    EXPECT_EQ(game.key_code, c.code);
  }
}

TEST_F(events, keys_typed_before_the_wait_are_discarded) {
  keyboard_push('x', 45);
  script({"key p", "key r"});
  wait_event();
  EXPECT_EQ(game.key_text, "p");
  // Typed while the program was busy between two waits.
  keyboard_push('q', 16);
  keyboard_push(13, 28);
  wait_event();
  EXPECT_EQ(game.key_text, "r");
}

// The click is passed over, and the planted 7 and 9 show that it did not even update the cell.
TEST_F(events, without_a_mouse_only_a_key_ends_the_wait) {
  game.event_row = 7;
  game.event_column = 9;
  script({"click 3 33", "key k"});
  wait_event();
  EXPECT_EQ(game.event_buttons, 0);
  EXPECT_EQ(game.key_text, "k");
  EXPECT_EQ(game.event_row, 7);
  EXPECT_EQ(game.event_column, 9);
  EXPECT_EQ(game.mouse_buttons, 0);
}

TEST_F(events, a_click_reports_buttons_and_cell_and_pauses_by_button) {
  with_mouse();
  struct click_case {
    const char* script_line;
    int buttons;
    int row, column;
    // Expected wait in seconds. It depends on the whole button value and not on single bits: 1
    // pauses for 0.2 and 4 for 0.1, but the combinations 3 and 5 do not pause at all.
    double pause;
  } cases[] = {
      {"click 3 33 1", 1, 3, 33, 0.2},
      {"click 30 80 4", 4, 30, 80, 0.1},
      {"click 1 1 2", 2, 1, 1, 0.0},
      {"click 12 40 3", 3, 12, 40, 0.0},
      {"click 12 41 5", 5, 12, 41, 0.0},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.script_line);
    game.key_text = "q";
    game.key_code = 113;
    script({c.script_line});
    const double started = host_now();
    wait_event();
    EXPECT_NEAR(host_now() - started, c.pause, 1e-9);
    EXPECT_EQ(game.event_buttons, c.buttons);
    EXPECT_EQ(game.event_row, c.row);
    EXPECT_EQ(game.event_column, c.column);
    // A mouse event leaves the last key as it was.
    EXPECT_EQ(game.key_text, "q");
    EXPECT_EQ(game.key_code, 113);
    // The pointer is hidden again by the time the wait returns.
    EXPECT_FALSE(mouse_driver_pointer_shown());
  }
}

TEST_F(events, a_held_button_is_reported_by_every_wait) {
  with_mouse();
  // Holds button 2 at row 5, column 10 for three reports. Button 2 has no pause, which is why the
  // clock must not have moved after the loop.
  script({"hold 5 10 2 3", "key x"});
  const double started = host_now();
  for (int wait = 1; wait <= 3; ++wait) {
    SCOPED_TRACE(wait);
    wait_event();
    EXPECT_EQ(game.event_buttons, 2);
    EXPECT_EQ(game.event_row, 5);
    EXPECT_EQ(game.event_column, 10);
  }
  EXPECT_EQ(host_now(), started);
  // Released: the key typed next is what the following wait sees.
  wait_event();
  EXPECT_EQ(game.event_buttons, 0);
  EXPECT_EQ(game.key_text, "x");
  EXPECT_EQ(game.event_row, 5);
}

TEST_F(events, a_key_ends_the_wait_also_with_a_mouse) {
  with_mouse();
  game.event_row = 4;
  script({"key Right"});
  wait_event();
  EXPECT_EQ(game.event_buttons, 0);
  EXPECT_EQ(game.key_code, 77);
  EXPECT_EQ(game.event_row, 4);
  EXPECT_FALSE(mouse_driver_pointer_shown());
}

TEST_F(events, wait_any_key_updates_the_event_variables) {
  script({"key Z"});
  wait_any_key();
  EXPECT_EQ(game.key_text, "z");
  EXPECT_EQ(game.key_code, 122);
}

TEST_F(events, flush_empties_the_type_ahead_buffer) {
  keyboard_push('a', 30);
  keyboard_push('b', 48);
  // Head and tail of the keyboard's ring buffer are equal when it is empty. This check makes sure
  // there was something to flush.
  ASSERT_NE(peek_byte(keyboard_head_address), peek_byte(keyboard_tail_address));
  flush_keyboard();
  EXPECT_EQ(peek_byte(keyboard_head_address), peek_byte(keyboard_tail_address));
  // The buffer keeps working after the reset.
  keyboard_push('c', 46);
  EXPECT_EQ(read_key(), "c");
}

TEST_F(events, shift_state_is_cleared) {
  keyboard_set_shift_state(0xF3);  // Insert, Caps, Num, Scroll, both Shifts
  clear_shift_state();
  EXPECT_EQ(keyboard_shift_state(), 0);
}

}  // namespace

namespace {

// The call ends its process, so the death test runs it in a child process and looks for exit code
// 0.
TEST_F(events, shut_down_ends_the_program_cleanly) { EXPECT_EXIT(shut_down(), testing::ExitedWithCode(0), ""); }

}  // namespace
