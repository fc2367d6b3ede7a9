#include "battle/ground.h"

#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/portable_trig.h"

namespace {

// Half a cosine wave over the columns strictly between the two ends, between
// the height of the foot and the hilltop. The angle is a running
// single-precision sum, not recomputed from x: its rounding and the game's
// slightly large degree factor give the hills their exact shape (the cosine
// bottoms out near 177 degrees, not at 180). The cosine is not the C
// library's, so that every host shapes the same hills.
void shape_flank(int first_end, int last_end, float start_angle, int foot_height, int peak_height) {
  float flank_angle = start_angle;
  float flank_step = 180.0f / static_cast<float>(last_end - first_end + 1);
  float flank_amplitude = static_cast<float>(peak_height - foot_height) / 2.0f;
  float flank_middle = flank_amplitude + static_cast<float>(foot_height);
  for (int x = first_end + 1; x <= last_end - 1; ++x) {
    flank_angle = flank_angle + flank_step;
    double height = flank_amplitude * portable_cos(deg_to_rad * flank_angle) + flank_middle;
    game.terrain[x] = static_cast<int>(round_even(height));
  }
}

}  // namespace

void shape_ground(int left_foot, int peak_x, int right_foot) {
  int peak_height = game.terrain[peak_x];
  for (int x = 1; x <= left_foot; ++x) game.terrain[x] = game.gun_y[1];
  shape_flank(left_foot, peak_x, -180.0f, game.gun_y[1], peak_height);
  shape_flank(peak_x, right_foot, 0.0f, game.gun_y[2], peak_height);
  for (int x = right_foot; x <= 1000; ++x) game.terrain[x] = game.gun_y[2];
}
