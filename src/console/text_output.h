// Text at a place on the screen, in given colours.
#pragma once

#include <string>

// Writes text from (row, column) in fg on bg; `keep` leaves a colour as it is.
void print_at(int row, int column, int fg, int bg, const std::string& text);
// The same on the current background.
void print_at(int row, int column, int fg, const std::string& text);
