#include "battle/damage.h"

#include <cmath>

#include "battle/flash.h"
#include "battle/noise.h"
#include "core/game_state.h"
#include "core/numbers.h"

namespace {

constexpr int own_gun_radius = 5;     // rounded distances below this hit the shooter
constexpr int enemy_gun_radius = 10;  // rounded distances below this hurt the enemy
constexpr int direct_hit_radius = 3;  // rounded distances below this destroy the enemy gun
constexpr int men_to_work_a_gun = 2;

int distance_to_gun(float x, int player) {
  return static_cast<int>(round_even(std::fabs(x - static_cast<float>(game.gun_x[player]))));
}

void credit_kills(int player, int killed) {
  game.round_kills[player] += killed;
  game.total_kills[player] += killed;
}

void end_round(int winner) {
  game.round_over = true;
  game.round_winner = winner;
}

}  // namespace

int casualties(int men_left, int distance) {
  // Product with the single-precision reciprocal, as the game always did:
  // 101 men at distance 1 give 50.5, which rounds to 50.
  float share = 1.0f / static_cast<float>(distance + 1);
  return static_cast<int>(round_even(static_cast<float>(men_left + 1) * share));
}

void apply_damage(float x) {
  int p = game.current_player;
  int e = 3 - p;
  int own_distance = distance_to_gun(x, p);
  int enemy_distance = distance_to_gun(x, e);

  if (own_distance < own_gun_radius) {
    // The shooter's remaining men count as killed by the enemy.
    end_round(e);
    credit_kills(e, game.men_left[p]);
    return;
  }
  if (enemy_distance >= enemy_gun_radius) return;

  int killed = casualties(game.men_left[e], enemy_distance);
  game.men_left[e] = game.men_left[e] - killed;
  if (game.men_left[e] < 0) game.men_left[e] = 0;
  credit_kills(p, killed);
  if (enemy_distance < direct_hit_radius || game.men_left[e] < men_to_work_a_gun) {
    // The survivors of a destroyed gun are counted as kills too.
    end_round(p);
    credit_kills(p, game.men_left[e]);
  }
  if (game.sound_on) {
    play_double_noise(500);
  } else {
    flash_sky(8);
  }
}
