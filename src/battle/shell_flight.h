// One shot of the current player: launch, flight under gravity and wind,
// and the impact with its crater, casualties and the passing of the turn.
#pragma once

#include "battle/trajectory.h"

// Real time of one count of the flight's pause between two steps. The pause
// is 100 - game_speed counts, so at speed 50 a typical shot of about 120
// steps lasts 1.5 seconds, at speed 1 about 3 seconds, at 99 a blink.
inline constexpr double flight_pause_seconds_per_count = 0.00025;

// The current player's shot as it stands: gun, angle, speed, wind.
shot_setup current_shot();
// The same steps as in trajectory.h, on the current player's shot and the
// current terrain and wind.
shell_motion launch_motion();
void advance_shell(shell_motion& shell);
bool shell_stopped(const shell_motion& shell);
flight_path_end trace_flight();

// Fires the current player's shell and resolves the shot. Needs a built
// scene and round_over false.
void fire_shell();
