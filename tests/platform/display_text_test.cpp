#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class text_screen : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    set_text_mode();
  }
};

std::string row_text(int row, int first, int count) {
  std::string out;
  for (int column = first; column < first + count; ++column) out += static_cast<char>(char_at(row, column));
  return out;
}

TEST_F(text_screen, writes_in_the_current_colours_and_advances_the_cursor) {
  set_colors(14, 1);
  locate(3, 10);
  print_text("Hi");
  print_text("!");
  EXPECT_EQ(row_text(3, 10, 3), "Hi!");
  EXPECT_EQ(cell_attribute(3, 11), 14 + 16 * 1);
  // Either coordinate of locate may stay as it is.
  locate(keep, 5);
  print_text("x");
  locate(7);
  print_text("y");
  EXPECT_EQ(char_at(3, 5), 'x');
  EXPECT_EQ(char_at(7, 6), 'y');
}

TEST_F(text_screen, runs_on_to_the_next_row_and_never_scrolls) {
  locate(1, 79);
  print_text("abc");
  EXPECT_EQ(row_text(1, 79, 2), "ab");
  EXPECT_EQ(char_at(2, 1), 'c');

  locate(24, 1);
  print_text("top");
  locate(25, 79);
  print_text("XYZ");
  // The last cell takes every further character; nothing moves up.
  EXPECT_EQ(char_at(25, 79), 'X');
  EXPECT_EQ(char_at(25, 80), 'Z');
  EXPECT_EQ(row_text(24, 1, 3), "top");
  EXPECT_EQ(row_text(1, 79, 2), "ab");

  // 25 full rows of shade fill every cell and leave row 1 in place.
  set_colors(3, 1);
  locate(1, 1);
  for (int row = 1; row <= 25; ++row) print_text(std::string(80, static_cast<char>(176)));
  for (int row = 1; row <= 25; ++row) {
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(char_at(row, column), 176) << row << "," << column;
      ASSERT_EQ(cell_attribute(row, column), 3 + 16);
    }
  }
}

TEST_F(text_screen, new_line_spaces_and_tabs) {
  locate(4, 10);
  new_line();
  print_text("a");
  print_spaces(3);
  print_text("b");
  EXPECT_EQ(row_text(5, 1, 5), "a   b");

  print_text("xxxx");
  locate(6, 1);
  print_text("12345");
  set_colors(7, 4);
  tab_to(9);
  print_text("t");
  EXPECT_EQ(char_at(6, 9), 't');
  EXPECT_EQ(cell_attribute(6, 7), 7 + 16 * 4);  // the tab's blanks carry the colours
  // A column already passed is reached on the next row.
  tab_to(3);
  print_text("u");
  EXPECT_EQ(char_at(7, 3), 'u');

  locate(25, 5);
  new_line();
  print_text("v");
  EXPECT_EQ(char_at(25, 1), 'v');
}

TEST_F(text_screen, clear_screen_fills_with_the_background_and_homes) {
  locate(10, 10);
  print_text("gone");
  set_colors(15, 2);
  clear_screen();
  EXPECT_EQ(char_at(10, 10), ' ');
  EXPECT_EQ(cell_attribute(25, 80), 15 + 16 * 2);
  print_text("h");
  EXPECT_EQ(char_at(1, 1), 'h');
}

TEST_F(text_screen, char_at_outside_the_screen_is_zero) {
  EXPECT_EQ(char_at(0, 1), 0);
  EXPECT_EQ(char_at(26, 1), 0);
  EXPECT_EQ(char_at(1, 81), 0);
  EXPECT_EQ(char_at(1, 1), ' ');
}

TEST_F(text_screen, mode_switch_restores_defaults) {
  set_colors(12, 3);
  set_cursor(true);
  set_cursor_shape(0, 7);
  locate(9, 9);
  print_text("q");
  set_palette({-1, -1, -1, -1, -1, -1, 7, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  set_text_mode();
  EXPECT_EQ(screen_mode(), 0);
  EXPECT_EQ(char_at(9, 9), ' ');
  print_text("r");
  EXPECT_EQ(char_at(1, 1), 'r');
  EXPECT_EQ(cell_attribute(1, 1), 7);
  std::vector<std::uint32_t> picture;
  render_frame(picture, true);
  EXPECT_EQ(picture[14 * 640 + 8 + 3], 0u);  // the cursor is hidden again
  // Colour 6 is brown again.
  set_colors(6, 6);
  print_text(" ");
  render_frame(picture, true);
  EXPECT_EQ(picture[5 * 640 + 8 + 3], 0xAA5500u);
}

// The graphics modes keep a grid of text cells for read-back and dumps.
class graphics_text : public testing::Test {
 protected:
  void SetUp() override { headless_reset(); }
};

TEST_F(graphics_text, glyphs_are_drawn_in_the_foreground_on_attribute_0) {
  struct mode_case {
    int mode;
    int rows;
    int cell_height;
  };
  for (mode_case each : {mode_case{9, 25, 14}, mode_case{12, 30, 16}}) {
    SCOPED_TRACE(each.mode);
    set_graphics_mode(each.mode);
    EXPECT_EQ(text_rows(), each.rows);
    set_viewport(10, 100, 630, 300, 9, 9);  // colour under the text must not matter
    locate(each.rows, 80);
    set_colors(12);
    print_text(std::string(1, static_cast<char>(219)));  // the full block
    print_text("A");
    EXPECT_EQ(char_at(each.rows, 80), 'A');
    EXPECT_EQ(cell_attribute(each.rows, 80), 12);

    locate(8, 2);  // over the viewport's fill
    print_text(std::string(1, static_cast<char>(223)));  // upper half block
    std::vector<std::uint32_t> picture;
    render_frame(picture, false);
    ASSERT_EQ(static_cast<int>(picture.size()), 640 * each.rows * each.cell_height);
    const int top = 7 * each.cell_height;
    EXPECT_EQ(picture[static_cast<std::size_t>(top) * 640 + 8], 0xFF5555u);  // light red ink
    EXPECT_EQ(picture[static_cast<std::size_t>(top + each.cell_height - 1) * 640 + 8], 0u);  // paper is attribute 0
  }
}

TEST_F(graphics_text, clearing_the_viewport_blanks_the_cells_over_it) {
  set_graphics_mode(9);
  set_viewport(10, 71, 630, 348, 0, 8);
  for (int row = 1; row <= 25; ++row) {
    locate(row, 1);
    print_text(std::string(80, 'w'));
  }
  clear_screen();
  // Rows 1-5 lie above the viewport (row 5 ends at pixel 69).
  EXPECT_EQ(char_at(5, 40), 'w');
  // Row 6 (pixels 70-83) reaches into the viewport; columns 1 (pixels 0-7)
  // and 80 (632-639) lie beside it, 2 and 79 overlap it.
  EXPECT_EQ(char_at(6, 40), ' ');
  EXPECT_EQ(char_at(25, 2), ' ');
  EXPECT_EQ(char_at(20, 79), ' ');
  EXPECT_EQ(char_at(20, 1), 'w');
  EXPECT_EQ(char_at(20, 80), 'w');
  // The cursor is home.
  print_text("h");
  EXPECT_EQ(char_at(1, 1), 'h');
}

TEST_F(graphics_text, background_colour_sets_the_display_colour_of_attribute_0) {
  set_graphics_mode(12);
  set_viewport(10, 81, 630, 478, 0, 8);
  pset(5, 5, 2);
  std::vector<std::uint32_t> picture;
  set_colors(keep, 14);
  EXPECT_EQ(headless_flash_count(), 1);
  render_frame(picture, false);
  EXPECT_EQ(picture[200 * 640 + 200], 0xAAAA55u);  // sky: 6-bit value 14 is khaki
  EXPECT_EQ(picture[86 * 640 + 15], 0x00AA00u);    // other attributes stay
  EXPECT_EQ(picture[80 * 640 + 200], 0x555555u);   // the frame
  set_colors(keep, 0);
  EXPECT_EQ(headless_flash_count(), 2);
  set_colors(keep, 0);  // no change, no flash
  EXPECT_EQ(headless_flash_count(), 2);
  render_frame(picture, false);
  EXPECT_EQ(picture[200 * 640 + 200], 0u);

  // In text mode the background is a cell colour, not a palette change.
  set_text_mode();
  set_colors(7, 1);
  EXPECT_EQ(headless_flash_count(), 2);
}

}  // namespace
