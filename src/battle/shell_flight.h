// One shot of the current player: launch, flight under gravity and wind,
// and the impact with its crater, casualties and the passing of the turn.
#pragma once

// Real time of one count of the flight's pause between two steps. The pause
// is 100 - game_speed counts, so at speed 50 a typical shot of about 120
// steps lasts 1.5 seconds, at speed 1 about 3 seconds, at 99 a blink.
inline constexpr double flight_pause_seconds_per_count = 0.00025;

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

// The launch of the current player's gun at its angle and speed.
shell_motion launch_motion();
// One time step of 0.3: the wind drifts vx, then the position is recomputed.
void advance_shell(shell_motion& shell);
// Past either side of the field, or on (or under) the ground.
bool shell_stopped(const shell_motion& shell);
// The whole path of the current player's shot, computed without drawing or
// waiting, on the current terrain and wind.
flight_path_end trace_flight();

// Fires the current player's shell and resolves the shot. Needs a built
// scene and round_over false.
void fire_shell();
