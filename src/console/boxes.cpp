#include "console/boxes.h"

#include <string>

#include "core/game_constants.h"
#include "core/game_state.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"

namespace {

void put_char_at(int row, int column, char ch) {
  locate(row, column);
  print_text(std::string(1, ch));
}

// Rewrites the cell with the character it already shows, so that only its
// colours change to the current ones.
void darken_cell(int row, int column) {
  const char shown = static_cast<char>(char_at(row, column));
  put_char_at(row, column, shown);
}

}  // namespace

void draw_box(int top, int left, int bottom, int right, int fg, int bg) {
  set_colors(fg, bg);
  const int inner_width = right - left - 1;

  for (int row = top + 1; row <= bottom - 1; ++row) {
    locate(row, left + 1);
    print_text(std::string(inner_width, ' '));
  }

  put_char_at(top, left, glyph::double_top_left);
  put_char_at(bottom, left, glyph::double_bottom_left);
  put_char_at(top, right, glyph::double_top_right);
  put_char_at(bottom, right, glyph::double_bottom_right);

  if (inner_width > 0) {
    const std::string edge(inner_width, glyph::double_horizontal);
    locate(top, left + 1);
    print_text(edge);
    locate(bottom, left + 1);
    print_text(edge);
  }

  for (int row = top + 1; row <= bottom - 1; ++row) put_char_at(row, left, glyph::double_vertical);
  for (int row = top + 1; row <= bottom - 1; ++row) put_char_at(row, right, glyph::double_vertical);
}

void draw_shadow_box(int top, int left, int bottom, int right, int fg, int bg) {
  // Dark grey on black over whatever lies beneath: the background shade or
  // the frame of a neighbouring box shows through, only dimmed.
  set_colors(colour::dark_grey, colour::black);
  for (int column = left + 1; column <= right + 1; ++column) darken_cell(bottom + 1, column);
  for (int row = top + 1; row <= bottom; ++row) darken_cell(row, right + 1);
  draw_box(top, left, bottom, right, fg, bg);
}

void fill_background(int fg, int bg, int border) {
  set_colors(fg, bg, border);
  // Rows 1-24 in one run of writes that wraps from row to row; row 25 apart,
  // written last so that its final cell is the only one that could scroll.
  locate(1, 1);
  for (int row = 1; row <= 24; ++row) print_text(shade_line);
  locate(25, 1);
  print_text(shade_line);
}
