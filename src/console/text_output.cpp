#include "console/text_output.h"

#include "platform/display.h"

void print_at(int row, int column, int fg, int bg, const std::string& text) {
  locate(row, column);
  set_colors(fg, bg);
  print_text(text);
}

void print_at(int row, int column, int fg, const std::string& text) { print_at(row, column, fg, keep, text); }
