#include "battle/scene.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "battle/ground.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/random_int.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"

namespace {

constexpr int stars_per_colour = 150;
constexpr int moon_radius = 70;
// Larger than the moon by 8: with an offset of 8 or less the shadow covers it.
constexpr int moon_shadow_radius = 78;
constexpr int ground_colour = 10;
constexpr char wind_left_arrow = glyph::triangle_left;
constexpr char wind_right_arrow = glyph::triangle_right;

void advance_moon_phase() {
  if (game.round_number == 1) {
    game.moon_shadow_offset = 44;
  } else if (!game.reset_scene_requested) {
    // A replayed round keeps the phase of the scene it replaces.
    game.moon_shadow_offset = game.moon_shadow_offset - game.moon_shadow_step;
  }
}

void show_set_and_round() {
  locate(2, 36);
  print_text("  ");
  locate(2, 43);
  print_text(" ");
  set_colors(colour::green);
  locate(5, 7);
  print_using("##", {game.set_number});
  locate(5, 16);
  print_using("##", {game.round_number});
}

void choose_plateaus() {
  do {
    game.gun_y[1] = random_int(25, 800);
    game.gun_y[2] = random_int(25, 800);
  } while (std::abs(game.gun_y[1] - game.gun_y[2]) <= 100);
}

void draw_stars(int low_plateau) {
  for (int i = 1; i <= stars_per_colour; ++i) {
    for (int c = 5; c <= 9; ++c) {
      // Drawn apart so that x is always taken from the random source before y.
      int x = random_int(1, 1000);
      int y = random_int(low_plateau, 1000);
      pset(x, y, c);
    }
  }
}

void draw_moon(int high_plateau) {
  int moon_x = random_int(50, 950);
  int moon_y = random_int(high_plateau, 975);
  circle(moon_x, moon_y, moon_radius, 3);
  paint(moon_x, moon_y, 3, 3);
  // A black disk shifted right leaves a crescent on the moon's left side.
  float shadow_x = static_cast<float>(moon_x) + game.moon_shadow_offset;
  circle(shadow_x, moon_y, moon_shadow_radius, 0);
  paint(shadow_x, moon_y, 0, 0);
}

void draw_ground() {
  // The line starts at the viewport's left edge, x = 0, at the plateau's
  // height: world x 1 falls on the second pixel column, and a line from
  // there would leave the first column open for the fill to leak into the sky.
  pset(0, game.terrain[1], 0);
  for (int x = 1; x <= 1000; ++x) line_to(x, game.terrain[x], ground_colour);
  // (10, 10) is always under the left plateau, which is at least 25 high.
  paint(10, 10, ground_colour, ground_colour);
}

void draw_guns() {
  for (int p = 1; p <= 2; ++p) {
    pset(game.gun_x[p], game.gun_y[p]);
    draw_turtle(std::string(gun_shape[p]));
    paint(game.gun_x[p] - 1, game.gun_y[p] - 1, 3 + p, 3 + p);
  }
}

void choose_and_show_wind() {
  do {
    game.wind = random_int(-50, 50);
  } while (game.wind == 0);
  set_colors(colour::light_blue);
  locate(2, 36);
  print_using("##", {std::abs(game.wind)});
  locate(2, 43);
  print_text(std::string(1, game.wind < 0 ? wind_left_arrow : wind_right_arrow));
}

}  // namespace

void build_scene() {
  // The order of the steps below fixes the order of the random draws.
  game.terrain.fill(0);
  advance_moon_phase();
  clear_screen();
  show_set_and_round();

  choose_plateaus();
  int high_plateau = std::max(game.gun_y[1], game.gun_y[2]);
  int low_plateau = std::min(game.gun_y[1], game.gun_y[2]);

  int left_foot = random_int(150, 400);
  int right_foot = random_int(600, 850);
  int peak_x = random_int(left_foot + 20, right_foot - 20);
  game.terrain[peak_x] = random_int(high_plateau + 10, 970);
  shape_ground(left_foot, peak_x, right_foot);

  draw_stars(low_plateau);
  draw_moon(high_plateau);
  draw_ground();

  game.gun_x[1] = random_int(20, left_foot - 20);
  game.gun_x[2] = random_int(right_foot + 20, 980);
  draw_guns();

  choose_and_show_wind();
}
