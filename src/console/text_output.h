// Text at a place on the screen, in given colours.
#pragma once

#include <string_view>

// Writes text from (row, column) in fg on bg; `keep` leaves a colour as it is.
void print_at(int row, int column, int fg, int bg, std::string_view text);
// The same on the current background.
void print_at(int row, int column, int fg, std::string_view text);
