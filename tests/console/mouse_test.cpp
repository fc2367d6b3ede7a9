/*
 * Checks the mouse layer between the game, which counts text rows and columns from 1, and the
 * driver, which counts pixels from 0. Positions are set on one side and read on the other in
 * graphics modes 9 and 12, whose cells are 14 and 16 pixels high.
 */
#include <gtest/gtest.h>

#include "console/mouse.h"
#include "console_fixture.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class mouse : public console_test {
 protected:
  // The battle graphics mode, and the driver reset in it.
  static void battle_mode(int mode) {
    set_graphics_mode(mode);
    game.video_mode = mode;
    mouse_init();
  }
};

TEST_F(mouse, init_finds_the_driver) {
  mouse_init();
  EXPECT_EQ(game.mouse_present, -1);
}

TEST_F(mouse, without_a_driver_nothing_touches_it) {
  headless_set_mouse_installed(false);
  set_graphics_mode(12);
  game.video_mode = 12;
  mouse_init();
  EXPECT_EQ(game.mouse_present, 0);

  // Gives the driver a position and a pressed button, so the zeros expected below can't come from
  // an idle mouse.
  mouse_driver_move(100, 100);
  mouse_driver_buttons(1);
  const auto moves = mouse_driver_program_moves();
  mouse_show();
  EXPECT_FALSE(mouse_driver_pointer_shown());
  mouse_read();
  EXPECT_EQ(game.mouse_buttons, 0);
  EXPECT_EQ(game.mouse_row, 0);
  EXPECT_EQ(game.mouse_column, 0);
  mouse_move_to(20, 62);
  mouse_confine(20, 61, 20, 63);
  EXPECT_EQ(mouse_driver_program_moves(), moves);
  EXPECT_EQ(mouse_driver_x(), 100);
  EXPECT_EQ(mouse_driver_y(), 100);
}

TEST_F(mouse, show_and_hide_the_pointer) {
  battle_mode(12);
  mouse_show();
  EXPECT_TRUE(mouse_driver_pointer_shown());
  mouse_hide();
  EXPECT_FALSE(mouse_driver_pointer_shown());
}

TEST_F(mouse, move_to_puts_the_pointer_inside_the_cell) {
  // Column 62 starts at pixel 61 * 8 = 488 and the pointer goes 7 further, to 495. Row 20 starts
  // at 19 * 16 = 304 in mode 12 and gets 12 more; in mode 9 it is 266 plus 10.
  struct move_case {
    int mode, row, column, x, y;
  } cases[] = {
      {12, 20, 62, 495, 316},
      {9, 20, 62, 495, 276},
      {12, 1, 1, 7, 12},
      {9, 25, 80, 639, 346},
  };
  for (const move_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " (" << c.row << ", " << c.column << ")");
    battle_mode(c.mode);
    mouse_move_to(c.row, c.column);
    EXPECT_EQ(mouse_driver_x(), c.x);
    EXPECT_EQ(mouse_driver_y(), c.y);
    mouse_read();
    EXPECT_EQ(game.mouse_row, c.row);
    EXPECT_EQ(game.mouse_column, c.column);
  }
}

TEST_F(mouse, confine_limits_the_pointer_to_the_cells) {
  // The low limits are the first pixels of the top left cell. On the right the limit is the last
  // pixel, 63 * 8 - 1 = 503, but at the bottom it is the row mouse_move_to uses, 316 and not 319.
  struct confine_case {
    int mode, top, left, bottom, right;
    int x_low, x_high, y_low, y_high;
  } cases[] = {
      {12, 20, 61, 20, 63, 480, 503, 304, 316},
      {9, 20, 61, 20, 63, 480, 503, 266, 276},
      {9, 2, 1, 5, 80, 0, 639, 14, 66},
  };
  for (const confine_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " rows " << c.top << ".." << c.bottom);
    battle_mode(c.mode);
    mouse_confine(c.top, c.left, c.bottom, c.right);
    // Both moves ask for more than the limits allow, so the driver's answers are the limits
    // themselves.
    mouse_driver_move(0, 0);
    EXPECT_EQ(mouse_driver_x(), c.x_low);
    EXPECT_EQ(mouse_driver_y(), c.y_low);
    mouse_driver_move(639, 479);
    EXPECT_EQ(mouse_driver_x(), c.x_high);
    EXPECT_EQ(mouse_driver_y(), c.y_high);
  }
}

TEST_F(mouse, read_gives_the_cell_under_the_pointer_and_the_buttons) {
  // The pairs sit on cell borders: x 7 is still column 1 and x 8 is column 2, while rows change at
  // y 14 in mode 9 and at y 16 in mode 12.
  struct read_case {
    int mode, x, y, buttons, row, column;
  } cases[] = {
      {9, 0, 0, 0, 1, 1},
      {9, 639, 349, 1, 25, 80},
      {9, 7, 13, 4, 1, 1},
      {9, 8, 14, 2, 2, 2},
      {12, 639, 479, 3, 30, 80},
      {12, 7, 15, 7, 1, 1},
      {12, 8, 16, 1, 2, 2},
  };
  for (const read_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << " pixel (" << c.x << ", " << c.y << ")");
    battle_mode(c.mode);
    mouse_driver_move(c.x, c.y);
    mouse_driver_buttons(c.buttons);
    mouse_read();
    EXPECT_EQ(game.mouse_buttons, c.buttons);
    EXPECT_EQ(game.mouse_row, c.row);
    EXPECT_EQ(game.mouse_column, c.column);
  }
}

}  // namespace
