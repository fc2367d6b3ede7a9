// What is the same in every run: the program's name and credits, the limits
// of aiming, the length of a set and the drawing strings. Fixed at compile
// time, so that nothing can run with them unset.
#pragma once

#include <array>
#include <string>
#include <string_view>

#include "platform/cp437_glyphs.h"

inline constexpr std::string_view product_name = "Cannonix";
inline constexpr std::string_view version_text = "v1.2 ";  // the blank belongs to it
// Ten characters at most: on the round statistics a blank then parts the
// credit line from "Another round?", and the author's name ends inside the
// final rating's frame, which covers it after the tenth round.
inline constexpr std::string_view date_line = "2026-12-20";
static_assert(date_line.size() <= 10);
inline constexpr std::string_view author_name = "Marek Tollivane";
// The last two share one line of the credits box, two blanks apart.
inline constexpr std::array<std::string_view, 3> author_address = {"12 Harbour Lane", "Westmere", "NZ 1022"};
static_assert(author_address[1].size() + 2 + author_address[2].size() <= 20);

inline constexpr int min_angle = 10;
inline constexpr int max_angle = 150;
inline constexpr int min_speed = 100;
inline constexpr int max_speed = 999;
// Not pi/180: every angle of the game is scaled by this slightly larger
// factor, and the hill shapes and flight paths depend on it.
inline constexpr double deg_to_rad = 0.017745329;

inline constexpr int rounds_in_a_set = 10;

// Turtle strings (per player, 1 and 2) of the guns, mirror images, and of a
// destroyed gun's burst.
inline constexpr std::array<std::string_view, 3> gun_shape = {"", "c4 bd5 r6 u6 h5 e5 l2 g10 d6 r6",
                                                              "c5 bd5 l6 u6 e5 h5 r2 f10 d6 l6"};
inline constexpr std::string_view explosion_shape = "c6h15E2F2E2F2E2F2E2F2E2F2E2F2E2F2E2F2G16";

// One row of the shaded screen background.
inline const std::string shade_line(80, glyph::light_shade);
