/*
 * Plays both sides of the mouse driver: mouse_call issues numbered functions as a program would,
 * while mouse_driver_move and mouse_driver_buttons feed in the host's input. Answers are read from
 * the returned registers or through the mouse_driver_ queries. Pointer position, ranges and show
 * count outlive a single call, so the fixture resets the machine and enters text mode before each
 * test, and function 0 gives a known starting point.
 */
#include <gtest/gtest.h>

#include <cstdint>

#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class mouse_driver : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    set_text_mode();
  }
};

struct point {
  int x, y;
};

point read_pointer() {
  mouse_registers r = mouse_call(3);
  return {r.cx, r.dx};
}

TEST_F(mouse_driver, vector_shows_the_driver_only_when_installed) {
  std::uint32_t vector = vector_of(51);
  EXPECT_NE(vector >> 16, 0u);
  EXPECT_NE(vector & 0xFFFF, 0u);
  EXPECT_EQ(vector_of(16), 0u);

  headless_set_mouse_installed(false);
  EXPECT_EQ(vector_of(51), 0u);
  mouse_registers r = mouse_call(0);
  EXPECT_EQ(r.ax, 0);
}

TEST_F(mouse_driver, reset_answers_installed_and_centres_a_hidden_pointer) {
  struct case_row {
    int mode;
    point centre;
  };
  // The centre is half the range: 640 x 200 in text mode gives (320, 100), and 350 or 480 rows
  // give 175 or 240.
  for (case_row row : {case_row{0, {320, 100}}, case_row{9, {320, 175}}, case_row{12, {320, 240}}}) {
    if (row.mode == 0) set_text_mode();
    else set_graphics_mode(row.mode);
    mouse_call(1);
    mouse_registers r = mouse_call(0);
    EXPECT_EQ(r.ax, -1);
    EXPECT_EQ(r.bx, 2);
    EXPECT_FALSE(mouse_driver_pointer_shown());
    point p = read_pointer();
    EXPECT_EQ(p.x, row.centre.x) << row.mode;
    EXPECT_EQ(p.y, row.centre.y) << row.mode;
  }
}

// Function 0 leaves the count at -1, and the pointer shows at 0. The calls below run -1, 0, 0
// (capped), -1, -2, -1, 0.
TEST_F(mouse_driver, show_and_hide_balance_with_show_never_above_zero) {
  mouse_call(0);
  mouse_call(1);
  EXPECT_TRUE(mouse_driver_pointer_shown());
  mouse_call(1);  // a second show does not need a second hide
  mouse_call(2);
  EXPECT_FALSE(mouse_driver_pointer_shown());
  mouse_call(2);
  mouse_call(1);  // two hides need two shows
  EXPECT_FALSE(mouse_driver_pointer_shown());
  mouse_call(1);
  EXPECT_TRUE(mouse_driver_pointer_shown());
}

TEST_F(mouse_driver, reading_reports_what_the_host_fed_in) {
  mouse_call(0);
  mouse_driver_move(100, 50);
  mouse_driver_buttons(1 | 4);
  mouse_registers r = mouse_call(3);
  EXPECT_EQ(r.bx, 5);
  EXPECT_EQ(r.cx, 100);
  EXPECT_EQ(r.dx, 50);
  mouse_driver_move(-5, 900);  // the whole screen is the range: kept on it
  EXPECT_EQ(mouse_driver_x(), 0);
  EXPECT_EQ(mouse_driver_y(), 199);
}

TEST_F(mouse_driver, ranges_confine_host_and_program_moves_and_pull_the_pointer_in) {
  set_graphics_mode(12);
  mouse_call(0);
  std::uint64_t moves = mouse_driver_program_moves();
  // Given the wrong way round, as a range from 503 down to 480.
  mouse_call(7, 0, 503, 480);
  // From the centre (320, 240), the column range pulls x to 480 and the row range pulls y to 304,
  // one program move each.
  mouse_call(8, 0, 304, 316);
  EXPECT_EQ(mouse_driver_x(), 480);
  EXPECT_EQ(mouse_driver_y(), 304);
  EXPECT_EQ(mouse_driver_program_moves(), moves + 2);

  // Host moves are clamped too but leave the count alone, so it tells the program's own moves
  // apart.
  mouse_driver_move(0, 479);
  EXPECT_EQ(read_pointer().x, 480);
  EXPECT_EQ(read_pointer().y, 316);
  EXPECT_EQ(mouse_driver_program_moves(), moves + 2);

  mouse_call(4, 0, 495, 310);
  EXPECT_EQ(mouse_driver_program_moves(), moves + 3);
  EXPECT_EQ(read_pointer().x, 495);
  mouse_call(4, 0, 600, 0);
  EXPECT_EQ(read_pointer().x, 503);
  EXPECT_EQ(read_pointer().y, 304);
  EXPECT_EQ(mouse_driver_program_moves(), moves + 4);

  // A range that already holds the pointer does not move it.
  mouse_call(7, 0, 0, 639);
  EXPECT_EQ(mouse_driver_program_moves(), moves + 4);
}

TEST_F(mouse_driver, a_range_beyond_the_screen_is_kept_but_the_pointer_stays_on_it) {
  set_graphics_mode(9);
  mouse_call(0);
  mouse_call(8, 0, 0, 402);  // rows 1 to 29 of 14 pixels
  mouse_call(7, 0, 8, 631);
  // The lowest row is the smaller of range and screen: 349 in mode 9, but 402 in mode 12, where
  // 400 is then reachable.
  mouse_driver_move(700, 400);
  EXPECT_EQ(mouse_driver_x(), 631);
  EXPECT_EQ(mouse_driver_y(), 349);
  set_graphics_mode(12);  // the same range now reaches further down
  mouse_driver_move(700, 400);
  EXPECT_EQ(mouse_driver_y(), 400);
}

TEST_F(mouse_driver, a_reset_in_text_mode_leaves_the_graphics_screen_free_after_the_switch) {
  mouse_call(0);
  set_graphics_mode(12);
  EXPECT_EQ(mouse_driver_width(), 640);
  EXPECT_EQ(mouse_driver_height(), 480);
  mouse_driver_move(639, 479);
  EXPECT_EQ(read_pointer().x, 639);
  EXPECT_EQ(read_pointer().y, 479);
}

TEST_F(mouse_driver, unused_functions_answer_zeros) {
  mouse_call(0);
  // Non-zero arguments would show in the OR below if the call merely echoed them.
  mouse_registers r = mouse_call(11, 1, 2, 3);
  EXPECT_EQ(r.ax | r.bx | r.cx | r.dx, 0);
}

}  // namespace
