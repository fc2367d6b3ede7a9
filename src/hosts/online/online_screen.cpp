/*
 * Paints one static text screen from back to front: a shaded backdrop, a shadowed box sized to the
 * number of lines, then the text and the key hint. Later writes cover earlier ones, so the order
 * matters. It reads no keys; the caller handles Esc.
 */
#include "hosts/online/online_screen.h"

#include <algorithm>

#include "platform/colours.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"

namespace online {

namespace {

constexpr int box_left = 6, box_right = 75;
// 75 - 6 - 3 = 66: text starts at column 8 and ends by column 73, leaving a blank column inside
// each side.
constexpr int widest = box_right - box_left - 3;

void box(int top, int bottom, int fg, int bg) {
  // The shadow first, dark grey on black beside and below the frame.
  set_colors(colour::dark_grey, colour::black);
  for (int row = top + 1; row <= bottom + 1; ++row) {
    locate(row, box_right + 1);
    print_text(std::string(1, glyph::light_shade));
  }
  locate(bottom + 1, box_left + 1);
  print_text(std::string(box_right - box_left + 1, glyph::light_shade));
  set_colors(fg, bg);
  for (int row = top; row <= bottom; ++row) {
    locate(row, box_left);
    const bool edge = row == top || row == bottom;
    const char side = edge ? (row == top ? glyph::double_top_left : glyph::double_bottom_left) : glyph::double_vertical;
    const char end =
        edge ? (row == top ? glyph::double_top_right : glyph::double_bottom_right) : glyph::double_vertical;
    // The spaces of the middle rows also wipe the backdrop inside the frame.
    print_text(side + std::string(box_right - box_left - 1, edge ? glyph::double_horizontal : ' ') + end);
  }
}

}  // namespace

void show_online_screen(const std::string& heading, const std::vector<std::string>& lines) {
  set_text_mode();
  set_cursor(false);
  set_colors(colour::light_magenta, colour::black, colour::magenta);
  for (int row = 1; row <= 25; ++row) {
    locate(row, 1);
    // The last row stops at column 79, as filling the bottom-right cell can scroll a text screen.
    print_text(std::string(row == 25 ? 79 : 80, glyph::light_shade));
  }
  const int shown = std::min<int>(static_cast<int>(lines.size()), 8);
  // Eight lines give bottom 18, with text on rows 10 to 17; none gives 10.
  const int top = 7, bottom = top + shown + 3;
  box(top, bottom, colour::cyan, colour::blue);
  locate(top + 1, (80 - static_cast<int>(heading.size())) / 2);
  set_colors(colour::yellow, colour::blue);
  print_text(heading);
  for (int i = 0; i < shown; ++i) {
    locate(top + 3 + i, box_left + 2);
    set_colors(i == 0 ? colour::white : colour::light_grey, colour::blue);
    print_text(lines[static_cast<std::size_t>(i)].substr(0, widest));
  }
  locate(22, 52);
  set_colors(colour::blue, colour::cyan);
  print_text(" Esc ");
  set_colors(colour::brown, colour::black);
  print_text(" to cancel");
}

}  // namespace online
