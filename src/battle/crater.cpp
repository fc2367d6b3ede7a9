#include "battle/crater.h"

#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

constexpr int flash_circle_colour = 62;  // shows as yellow: only the low four bits count
constexpr double carving_pause_seconds = 0.001;

int column_at(float x) { return static_cast<int>(round_even(x)); }

}  // namespace

void dig_crater(float x) {
  // Each column is rounded on its own, so an exact half can hit one column twice.
  for (int k = -3; k <= 3; ++k) game.terrain[column_at(x + k)] += crater_profile[k + 3];

  // Shrinking black circles, each first shown lit for a moment, eat the
  // crater out of the ground drawn on the screen.
  int last = column_at(x + 3);
  for (int j = column_at(x - 3); j <= last; ++j) {
    for (int r = 3; r >= 1; --r) {
      circle(j, game.terrain[j], r, flash_circle_colour);
      delay(carving_pause_seconds);
      circle(j, game.terrain[j], r, 0);
    }
  }
}
