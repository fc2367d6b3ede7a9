// How the computer aims: from what a player at the gun can see (both guns,
// the ground, the wind in the panel, where its own shells fell this round),
// with the game's own flight model to predict a shot, and with a
// level-dependent error that it corrects shot by shot as a person would.
// Plain arithmetic: no game state, no drawing, no waiting, and its own dice,
// never the game's random source.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "battle/trajectory.h"
#include "core/computer_choice.h"

// The computer's own random numbers (splitmix64), so that its choices leave
// the game's sequence of draws, and so every seeded battlefield, unchanged.
struct aim_dice {
  std::uint64_t state = 0;
};
aim_dice dice_from_seed(std::uint64_t seed);
double roll_uniform(aim_dice& dice);  // [0, 1)
double roll_normal(aim_dice& dice);   // mean 0, spread 1, never beyond +-6

// A level's hand and eye. Errors are relative to the muzzle speed that would hit.
struct aim_traits {
  double misjudgment;  // spread of the error of the round's first shot
  double tremor;       // spread of the fresh error of every shot
  double least_gain;   // share of the last shot's error put right, drawn
  double most_gain;    // between these two; above 1 it overcorrects
  int angle_reach;     // degrees either side it tries for a finer shot
};
aim_traits traits_of(computer_level level);

// What a player sees before a shot.
struct battlefield_view {
  int player = 1;
  std::array<int, 3> gun_x{};
  std::array<int, 3> gun_y{};
  int wind = 0;
  const terrain_heights* terrain = nullptr;
  int angle = 75;  // where the gun stands now
  int speed = 300;
};

// A shot of this round: as fired, the speed that would have hit at its angle
// then, and where the shell came down.
struct fired_shot {
  int angle;
  int speed;
  int hitting_speed;
  float impact_x;
};

// What the computer keeps during a round.
struct aim_memory {
  std::vector<fired_shot> shots;
  double error = 0;  // the relative speed error it is carrying
};

struct aim_choice {
  int angle;
  int speed;
  int hitting_speed;  // the model's best speed at that angle
};

// Limits the computer keeps to: inside the game's 10..150 and 100..999, and
// only angles that lean toward the enemy.
inline constexpr int lowest_aim_angle = 20;
inline constexpr int highest_aim_angle = 88;
inline constexpr int lowest_aim_speed = 100;
inline constexpr int highest_aim_speed = 999;

aim_choice choose_aim(const battlefield_view& view, aim_memory& memory, const aim_traits& traits, aim_dice& dice);

// Where a shot of the viewing player would stop, by the flight model.
float predicted_impact_x(const battlefield_view& view, int angle, int speed);
