// The shell's path under gravity and wind, as plain arithmetic on given
// values: the flight draws it step by step, the computer player predicts
// with it. Nothing here reads the game state, draws or waits.
#pragma once

#include <array>

// Ground height at world x = 1..1000 (element 0 unused).
using terrain_heights = std::array<int, 1001>;

// Everything a shot depends on besides the ground.
struct shot_setup {
  int player = 1;  // 1 fires toward larger x, 2 toward smaller x
  int angle = 75;
  int speed = 300;
  int gun_x = 0;
  int gun_y = 0;
  int wind = 0;
};

// The shell's state in flight. vx is kept in double precision, everything
// else in single: the paths of the game depend on exactly this mix.
struct shell_motion {
  int x0 = 0;
  int y0 = 0;
  double vx = 0;
  float vy = 0;
  float t = 0;
  float x = 0;
  float y = 0;
};

struct flight_path_end {
  int steps;
  float x;
  float y;
};

shell_motion launch_motion(const shot_setup& shot);
// One time step of 0.3: the wind drifts vx, then the position is recomputed.
void advance_shell(shell_motion& shell, int wind);
// Past either side of the field, or on (or under) the ground.
bool shell_stopped(const shell_motion& shell, const terrain_heights& terrain);
// The whole path to where it stops.
flight_path_end trace_path(const shot_setup& shot, const terrain_heights& terrain);
