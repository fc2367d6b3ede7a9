// Numbers as the fewest decimal digits that read back as the same double,
// written out in full without an exponent ("12.5", "0.30000000000000004";
// whole numbers exactly: "99999999999999991611392" for 1e23), as
// std::to_chars writes them in fixed notation. Written with printf and strtod, so that it is the same on
// every standard library, including those without floating-point to_chars.
#pragma once

#include <string>

std::string shortest_fixed_text(double value);
