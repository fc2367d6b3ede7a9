#include "battle/gun_explosion.h"

#include "battle/noise.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "core/random_int.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

constexpr int spark_count = 30;
constexpr int spark_colour = 62;  // shows as yellow: only the low four bits count
constexpr int burst_fill_colour = 14;
constexpr int burst_outline_colour = 6;  // the colour the explosion shape draws in
constexpr int burst_noise_pitch = 1000;

void throw_sparks(float x) {
  int lo = static_cast<int>(round_even(x - 10));
  int hi = static_cast<int>(round_even(x + 10));
  for (int i = 0; i < spark_count; ++i) {
    int px = random_int(lo, hi);
    int dy = random_int(-3, 15);
    for (int r = 4; r >= 0; --r) {
      circle(px, game.terrain[px] + dy, r, spark_colour);
      circle(px, game.terrain[px] + dy, r, 0);
    }
  }
}

}  // namespace

void explode_gun(float x, float y) {
  throw_sparks(x);
  for (int colour : {3, 8, 14, 1, 8, 1, 0}) set_colors(keep, colour);
  pset(x, y);  // only places the pen: the shape's first line covers the pixel
  draw_turtle(std::string(explosion_shape));
  paint(x, y + 5, burst_fill_colour, burst_outline_colour);
  // The burst stays in sight as long as its roar lasts, sound or not: with
  // nothing to wait for, the statistics box would cover it before a frame
  // showed it.
  if (game.sound_on) {
    play_double_noise(burst_noise_pitch);
  } else {
    delay(double_noise_seconds(burst_noise_pitch));
  }
}
