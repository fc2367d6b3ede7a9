// A battle test's fresh start: the run's own (a fresh state, the seed from
// the clock, the black text screen) and the computer players' random stream.
#pragma once

#include "battle/computer_player.h"
#include "core/game_state.h"
#include "platform/devices.h"

inline void start_battle_fresh() {
  start_fresh();
  seed_computer_players(random_seed());
}
