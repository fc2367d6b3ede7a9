// The 16 colour attributes of the PC's display, named after the colours the
// standard palette gives them. Text backgrounds use the first eight.
#pragma once

namespace colour {
enum attribute : int {
  black = 0,
  blue = 1,
  green = 2,
  cyan = 3,
  red = 4,
  magenta = 5,
  brown = 6,
  light_grey = 7,
  dark_grey = 8,
  light_blue = 9,
  light_green = 10,
  light_cyan = 11,
  light_red = 12,
  light_magenta = 13,
  yellow = 14,
  white = 15,
};
}  // namespace colour
