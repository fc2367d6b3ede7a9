// The computer at the keyboard: on its turn it looks at the field, decides
// its shot (aim_model.h) and presses the same keys a player would, at a
// pace a person can follow.
#pragma once

#include <cstdint>

// Its own dice, from the run's seed; nothing remembered yet.
void seed_computer_players(std::uint64_t seed);
// A new scene, for a new round or a replay after F2: the impacts seen on the
// old one mean nothing there.
void computer_round_begins();
// The computer's turn begins for current_player: it decides its shot.
void computer_turn_begins();
// After a person's pause, the next key of the computer's turn in the event
// variables, as wait_event leaves them for a key. Esc or F2 pressed by the
// human meanwhile comes instead; every other key is thrown away, as keys
// typed during a flight are.
void computer_press_key();

// How the computer's aim went, per player, since the seed.
struct computer_tally {
  int rounds = 0;  // rounds in which it fired
  int shots = 0;
  int rounds_hit = 0;          // rounds in which a shell fell within reach of the enemy's men
  int shots_to_first_hit = 0;  // summed over those rounds
};
const computer_tally& computer_record(int player);
