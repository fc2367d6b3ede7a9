#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/boxes.h"
#include "console_fixture.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

// Pictures of screen regions, one letter for each code page 437 character
// the boxes use: r 7 L J corners, = and | double lines, . light shade.
int picture_code(char symbol) {
  switch (symbol) {
    case 'r': return 201;
    case '7': return 187;
    case 'L': return 200;
    case 'J': return 188;
    case '=': return 205;
    case '|': return 186;
    case '.': return 176;
    default: return static_cast<unsigned char>(symbol);
  }
}

void expect_picture(int top, int left, const std::vector<std::string>& rows) {
  for (int r = 0; r < static_cast<int>(rows.size()); ++r)
    for (int c = 0; c < static_cast<int>(rows[r].size()); ++c)
      EXPECT_EQ(cell_character(top + r, left + c), picture_code(rows[r][c]))
          << "at (" << top + r << ", " << left + c << ")";
}

int attribute(int fg, int bg) { return fg + 16 * bg; }

// Writes one character at a spare cell and returns its attribute: the
// colours a caller gets when it writes on without setting them.
int colours_left_behind() {
  locate(25, 80);
  print_text("x");
  return cell_attribute(25, 80);
}

class boxes : public console_test {};

TEST_F(boxes, box_has_frame_and_blank_interior_in_its_colours) {
  fill_background(3, 1, 1);
  draw_box(3, 5, 6, 10, 14, 4);
  expect_picture(2, 4, {
      "........",
      ".r====7.",
      ".|    |.",
      ".|    |.",
      ".L====J.",
      "........",
  });
  for (int row = 3; row <= 6; ++row)
    for (int column = 5; column <= 10; ++column)
      EXPECT_EQ(cell_attribute(row, column), attribute(14, 4)) << row << "," << column;
  EXPECT_EQ(cell_attribute(2, 5), attribute(3, 1));
  EXPECT_EQ(cell_attribute(4, 11), attribute(3, 1));
  EXPECT_EQ(colours_left_behind(), attribute(14, 4));
}

TEST_F(boxes, thin_boxes_draw_only_what_fits) {
  fill_background(3, 1, 1);
  draw_box(3, 5, 4, 10, 15, 0);  // two rows: no interior, no vertical edges
  draw_box(10, 20, 14, 21, 15, 0);  // two columns: no horizontal edges, no blanks
  draw_box(20, 40, 21, 41, 15, 0);  // corners only
  expect_picture(2, 4, {
      "........",
      ".r====7.",
      ".L====J.",
      "........",
  });
  expect_picture(9, 19, {
      "....",
      ".r7.",
      ".||.",
      ".||.",
      ".||.",
      ".LJ.",
      "....",
  });
  expect_picture(19, 39, {
      "....",
      ".r7.",
      ".LJ.",
      "....",
  });
}

TEST_F(boxes, box_reaches_the_last_screen_cell_without_scrolling) {
  fill_background(3, 1, 1);
  draw_box(23, 75, 25, 80, 15, 1);
  expect_picture(22, 74, {
      ".......",
      ".r====7",
      ".|    |",
      ".L====J",
  });
}

TEST_F(boxes, shadow_darkens_what_lies_below_and_right) {
  fill_background(3, 1, 1);
  draw_shadow_box(5, 10, 8, 20, 15, 1);
  expect_picture(4, 9, {
      ".............",
      ".r=========7.",
      ".|         |.",
      ".|         |.",
      ".L=========J.",
      ".............",
  });
  const int shade = attribute(3, 1);
  const int shadow = attribute(8, 0);
  for (int column = 11; column <= 21; ++column) EXPECT_EQ(cell_attribute(9, column), shadow) << column;
  for (int row = 6; row <= 8; ++row) EXPECT_EQ(cell_attribute(row, 21), shadow) << row;
  // The shadow is offset by one cell: the cell below the left corner and the
  // one right of the top corner keep the background, as does the next cell out.
  EXPECT_EQ(cell_attribute(9, 10), shade);
  EXPECT_EQ(cell_attribute(5, 21), shade);
  EXPECT_EQ(cell_attribute(9, 22), shade);
  EXPECT_EQ(cell_attribute(10, 11), shade);
  EXPECT_EQ(cell_attribute(6, 22), shade);
  EXPECT_EQ(colours_left_behind(), attribute(15, 1));
}

TEST_F(boxes, shadow_over_another_box_keeps_its_frame_characters) {
  fill_background(3, 1, 1);
  draw_box(5, 21, 10, 30, 14, 2);
  draw_shadow_box(2, 5, 7, 20, 15, 1);
  // Column 21 below row 2 and row 8 up to column 21 lie in the shadow.
  expect_picture(3, 21, {".", ".", "r", "|", "|", "|"});
  for (int row = 3; row <= 8; ++row) EXPECT_EQ(cell_attribute(row, 21), attribute(8, 0)) << row;
  EXPECT_EQ(cell_attribute(9, 21), attribute(14, 2));
  EXPECT_EQ(cell_attribute(5, 22), attribute(14, 2));
}

TEST_F(boxes, shadow_box_drawn_twice_equals_drawn_once) {
  fill_background(13, 0, 5);
  draw_box(12, 30, 16, 50, 14, 2);
  draw_shadow_box(10, 20, 14, 40, 0, 3);
  const std::string text_once = headless_text_dump();
  const std::string colours_once = headless_colors_dump();
  draw_shadow_box(10, 20, 14, 40, 0, 3);
  EXPECT_EQ(headless_text_dump(), text_once);
  EXPECT_EQ(headless_colors_dump(), colours_once);
}

TEST_F(boxes, background_fills_every_cell_with_shade) {
  // Leftovers in the last row and column must be covered too.
  locate(25, 1);
  print_text("left over");
  locate(1, 80);
  print_text("z");
  fill_background(3, 4, 4);
  for (int row = 1; row <= 25; ++row)
    for (int column = 1; column <= 80; ++column) {
      ASSERT_EQ(cell_character(row, column), 176) << row << "," << column;
      ASSERT_EQ(cell_attribute(row, column), attribute(3, 4)) << row << "," << column;
    }
  EXPECT_EQ(border_rgb(), 0xAA0000u);  // red
  EXPECT_EQ(colours_left_behind(), attribute(3, 4));
}

}  // namespace
