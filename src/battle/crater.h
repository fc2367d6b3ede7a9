#pragma once

#include <array>

// Height change of the columns x - 3 .. x + 3 around an impact.
inline constexpr std::array<int, 7> crater_profile = {-1, -4, -7, -9, -7, -4, -1};

// Lowers the terrain by the crater profile around x and cuts the crater out
// of the drawn ground. Needs 4 <= x <= 996, so that every column is on the field.
void dig_crater(float x);
