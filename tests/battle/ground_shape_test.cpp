#include <gtest/gtest.h>

#include "battle/ground.h"
#include "core/game_state.h"
#include "fresh_battle.h"
#include "hosts/headless/headless.h"

namespace {

// Heights worked out by hand for one hill: plateaus at 25 and 700, feet at
// 150 and 850, the top (970) at 400. Column 316 reads 720 only with the
// flank angle summed in single precision; a double sum gives 719.
TEST(ground_shape, hill_heights_follow_the_single_precision_running_angle) {
  headless_reset();
  start_battle_fresh();
  game.gun_y[1] = 25;
  game.gun_y[2] = 700;
  game.terrain[400] = 970;
  shape_ground(150, 400, 850);

  struct height {
    int x, y;
  };
  for (height h : {height{1, 25}, height{150, 25}, height{151, 25}, height{200, 103}, height{275, 482},
                   height{316, 720}, height{399, 970}, height{400, 970}, height{401, 970}, height{500, 938},
                   height{625, 832}, height{849, 700}, height{850, 700}, height{1000, 700}}) {
    EXPECT_EQ(game.terrain[h.x], h.y) << "at x = " << h.x;
  }
}

}  // namespace
