// The machine's one rounding rule, shared by the display and the game above it.
#pragma once

#include <cmath>

// A real becomes an integer by rounding to the nearest, exact halves to the
// even neighbour, as the BASIC runtime's conversions do.
inline long round_even(double value) { return std::lrint(value); }
