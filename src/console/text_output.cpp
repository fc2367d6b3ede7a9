/*
 * Moves the cursor, sets the colours and prints, in that order, and puts none of them back; the
 * shorter overload passes `keep` as the background.
 */
#include "console/text_output.h"

#include <string>

#include "platform/display.h"

void print_at(int row, int column, int fg, int bg, std::string_view text) {
  locate(row, column);
  set_colors(fg, bg);
  print_text(std::string(text));
}

void print_at(int row, int column, int fg, std::string_view text) { print_at(row, column, fg, keep, text); }
