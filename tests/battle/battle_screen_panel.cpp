/*
 * Checks what setting up the battle screen leaves on display, both as text cells and as rendered
 * pixels. The fixture has already drawn a mode 12 screen with a mouse before each of its tests, so
 * a test wanting other conditions restarts the battle or changes the game state and sets the
 * screen up again. Most expectations are tables of position, text and colour passed to one
 * checking helper. The speed knob's column is also tested as plain arithmetic, without a screen.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "battle_screen_fixture.h"

namespace {

const std::string shade(int n) { return std::string(n, static_cast<char>(176)); }

// The numbers hang together: the frame lies just below five text rows, at 5 * 14 = 70 or 5 * 16 =
// 80. Changing a cell height means changing frame_top with it.
struct mode_case {
  int video_mode;
  int screen_height;
  int cell_height;
  float moon_shadow_step;
  int frame_top;          // pixel row of the frame above the viewport
  std::uint32_t frame_rgb;  // attribute 8 through the mode's palette
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const mode_case& c, std::ostream* out) { *out << "mode_" << c.video_mode; }

class battle_screen_modes : public battle_screen_fixture, public testing::WithParamInterface<mode_case> {};

TEST_P(battle_screen_modes, opens_the_mode_with_its_viewport_frame_and_palette) {
  const mode_case& m = GetParam();
  start_battle(true, m.video_mode);

  EXPECT_EQ(screen_mode(), m.video_mode == 9 ? 9 : 12);
  EXPECT_EQ(game.moon_shadow_step, m.moon_shadow_step);
  // The pointer is read in the mode's text rows.
  mouse_driver_move(0, 2 * m.cell_height);
  // Rows count from 1: pixel 28 with 14-pixel cells is 28 / 14 + 1 = 3. Read with 16-pixel cells
  // it would come out as 2.
  mouse_read();
  EXPECT_EQ(game.mouse_row, 3);

  std::vector<std::uint32_t> pixels;
  render_frame(pixels, false);
  const int width = frame_width();
  // This must stop the test on failure, because the pixel lookups below index the vector by the
  // expected height.
  ASSERT_EQ(frame_height(), m.screen_height);
  // Pixels lie row after row; the mask drops the top byte so that only the colour is compared.
  auto pixel = [&](int x, int y) { return pixels[static_cast<std::size_t>(y) * width + x] & 0xFFFFFF; };
  const int bottom = m.screen_height - 1;
  EXPECT_EQ(pixel(320, m.frame_top), m.frame_rgb);
  EXPECT_EQ(pixel(320, bottom), m.frame_rgb);
  // The side frames are at x = 9 and 631, leaving 10 to 630 as the viewport. The black checks just
  // inside and just outside catch a frame that is too thick or shifted.
  EXPECT_EQ(pixel(9, 200), m.frame_rgb);
  EXPECT_EQ(pixel(631, 200), m.frame_rgb);
  EXPECT_EQ(pixel(10, m.frame_top + 1), 0u);
  EXPECT_EQ(pixel(630, bottom - 1), 0u);
  EXPECT_EQ(pixel(632, 200), 0u);
}

INSTANTIATE_TEST_SUITE_P(modes, battle_screen_modes,
                         testing::Values(mode_case{9, 350, 14, 4.0f, 70, 0x555555},
                                         mode_case{12, 480, 16, 4.5f, 80, 0x550055},
                                         // Anything but EGA is treated as VGA.
                                         mode_case{7, 480, 16, 4.5f, 80, 0x550055}));

struct label {
  int row;
  int column;
  std::string text;
  int color;
};

// Colour is checked cell by cell, blanks included, so padding inside a label must carry the
// label's colour too.
void expect_labels(const std::vector<label>& labels) {
  for (const label& l : labels) {
    SCOPED_TRACE("row " + std::to_string(l.row) + " column " + std::to_string(l.column));
    EXPECT_EQ(screen_text(l.row, l.column, static_cast<int>(l.text.size())), l.text);
    for (int c = l.column; c < l.column + static_cast<int>(l.text.size()); ++c) {
      EXPECT_EQ(foreground_at(l.row, c), l.color) << "column " << c;
    }
  }
}

TEST_F(battle_screen_fixture, status_panel_with_a_mouse) {
  // The slider track runs from column 21 to 59. At speed 50 there are 19 shaded cells, the knob on
  // column 40, 19 more cells, and the plus on 60.
  expect_labels({
      {1, 3, "   Angle:", 6},
      {1, 66, "   Angle:", 6},
      {2, 3, "   Speed:", 6},
      {2, 66, "   Speed:", 6},
      {3, 3, "Men Left:", 6},
      {3, 66, "Men Left:", 6},
      {1, 38, "Wind", 6},
      {2, 39, "mph", 6},
      {1, 22, "Alice", 4},
      {1, 55, "Bob", 5},
      {3, 33, "[Shoot Weapon]", 2},
      {4, 3, "Game Speed: ", 6},
      {4, 15, "(50) -", 9},
      {4, 21, shade(19) + static_cast<char>(178) + shade(19) + "+", 9},
      {4, 63, "Mouse ", 6},
      {4, 69, "is  Active", 9},
      {5, 3, "Set    Round      ", 6},
      {5, 21, "\x18\x19\x1a\x1b", 4},
      {5, 25, " Adjust angle & speed    ", 6},
      {5, 50, "<F2>", 3},
      {5, 54, " Reset scene   ", 6},
      {5, 69, "<Esc>", 4},
      {5, 74, " Quit", 6},
  });
}

TEST_F(battle_screen_fixture, status_panel_without_a_mouse) {
  start_battle(false, 9);
  expect_labels({{4, 63, "Mouse ", 6}, {4, 69, "not active", 8}});
  // Without a mouse the 14 cells of the shoot button must stay blank.
  EXPECT_EQ(screen_text(3, 33, 14), std::string(14, ' '));
}

TEST_F(battle_screen_fixture, names_are_centred_on_columns_24_and_56) {
  struct name_case {
    std::string left, right;
    int left_column, right_column;
  };
  // A name starts at its centre less half its length, rounded down: seven letters give 24 - 3 = 21
  // on the left, eight give 56 - 4 = 52 on the right.
  for (const name_case& n : std::vector<name_case>{
           {"Seventh", "Eighth88", 21, 52}, {"Eighth88", "Seventh", 20, 53}, {"X", "0123456789", 24, 51}}) {
    start_battle_fresh();
    game.video_mode = 12;
    game.player_name[1] = n.left;
    game.player_name[2] = n.right;
    setup_battle_screen();
    expect_labels({{1, n.left_column, n.left, 4}, {1, n.right_column, n.right, 5}});
  }

  // A fresh start leaves the names empty. The blank stretches end right before "Wind" at column 38
  // and the right-hand labels at 66, so a leftover name would show.
  start_battle_fresh();
  game.video_mode = 12;
  setup_battle_screen();
  EXPECT_EQ(screen_text(1, 12, 26), std::string(26, ' '));
  EXPECT_EQ(screen_text(1, 42, 24), std::string(24, ' '));
}

// The 99 speeds share 39 columns, from 21 to 59, so neighbouring speeds such as 1 and 2 can fall
// on the same one.
TEST(speed_knob, column_follows_the_speed_and_never_covers_the_plus) {
  EXPECT_EQ(speed_knob_column(1), 21);
  EXPECT_EQ(speed_knob_column(2), 21);
  EXPECT_EQ(speed_knob_column(50), 40);
  EXPECT_EQ(speed_knob_column(98), 58);
  EXPECT_EQ(speed_knob_column(99), 59);
}

TEST_F(battle_screen_fixture, knob_at_the_slider_ends) {
  // A new speed shows only once the screen is set up again. Single digits are padded to two
  // places, so the minus sign and the track keep their columns.
  for (int speed : {1, 99}) {
    game.game_speed = speed;
    setup_battle_screen();
    const int knob = speed == 1 ? 21 : 59;
    EXPECT_EQ(char_at(4, knob), 178);
    EXPECT_EQ(screen_text(4, 60, 1), "+");
    EXPECT_EQ(screen_text(4, 15, 6), speed == 1 ? "( 1) -" : "(99) -");
  }
}

}  // namespace
