// Conversions shared by every subsystem.
#pragma once

#include <cmath>
#include <string>

// A real becomes an integer by rounding to the nearest, exact halves to the
// even neighbour.
inline long round_even(double value) { return std::lrint(value); }

// Removes blanks (code 32 only) from the ends of a text.
std::string trim_blanks(const std::string& text);
std::string trim_trailing_blanks(const std::string& text);
