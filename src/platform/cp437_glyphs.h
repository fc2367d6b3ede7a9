// Code page 437 characters the screens draw with, by name.
#pragma once

namespace glyph {
// These first six codes lie in ASCII's control range (0x1B is escape there), so they are arrows
// only where code page 437 glyphs are drawn.
inline constexpr char triangle_right = '\x10';
inline constexpr char triangle_left = '\x11';
inline constexpr char arrow_up = '\x18';
inline constexpr char arrow_down = '\x19';
inline constexpr char arrow_right = '\x1A';
inline constexpr char arrow_left = '\x1B';
// Where char is signed, codes from 128 up are negative (176 is -80), so convert to unsigned char
// before using one as a number.
inline constexpr char light_shade = '\xB0';  // 176
inline constexpr char dark_shade = '\xB2';   // 178
// Box drawing: double lines, and single lines joining a double frame.
inline constexpr char double_vertical_single_left = '\xB6';   // 182
// The last word tells where the arm points: left, so this piece fits a frame's right edge.
inline constexpr char double_vertical_left = '\xB9';          // 185
inline constexpr char double_vertical = '\xBA';               // 186
// Corners are named by their place in the frame instead.
inline constexpr char double_top_right = '\xBB';              // 187
inline constexpr char double_bottom_right = '\xBC';           // 188
inline constexpr char single_horizontal = '\xC4';             // 196
inline constexpr char double_vertical_single_right = '\xC7';  // 199
inline constexpr char double_bottom_left = '\xC8';            // 200
inline constexpr char double_top_left = '\xC9';               // 201
inline constexpr char double_horizontal_up = '\xCA';          // 202
inline constexpr char double_horizontal_down = '\xCB';        // 203
inline constexpr char double_vertical_right = '\xCC';         // 204
inline constexpr char double_horizontal = '\xCD';             // 205
}  // namespace glyph
