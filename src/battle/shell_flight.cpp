#include "battle/shell_flight.h"

#include <cmath>

#include "battle/flash.h"
#include "battle/noise.h"
#include "battle/shell_impact.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

constexpr float time_step = 0.3f;
constexpr float gravity_divisor = 2.5f;
constexpr float wind_drift_divisor = 50;
constexpr double velocity_drift_divisor = 1500;
constexpr double speed_divisor = 10;
constexpr int shell_head_colour = 62;  // shows as yellow: only the low four bits count

void play_launch_sound() {
  for (int f = 150; f >= 40; f -= 5) tone(random_pitch(f), 0.1);
}

}  // namespace

shell_motion launch_motion() {
  int p = game.current_player;
  // 0 is straight up; player 2 fires toward smaller x.
  int a = 90 - game.angle[p];
  if (p == 2) a = -a;
  shell_motion shell;
  shell.x0 = game.gun_x[p];
  shell.y0 = game.gun_y[p];
  shell.x = static_cast<float>(shell.x0);
  shell.y = static_cast<float>(shell.y0);
  shell.vx = game.speed[p] * std::sin(deg_to_rad * a) / speed_divisor;
  shell.vy = static_cast<float>(game.speed[p] * std::cos(deg_to_rad * a) / speed_divisor);
  return shell;
}

void advance_shell(shell_motion& shell) {
  shell.t = shell.t + time_step;
  shell.vx = shell.vx + (shell.vx + game.wind) / velocity_drift_divisor;
  // x is recomputed from the whole time with the drifted vx, so the wind
  // bends the whole path. The wind term is single precision, the rest double.
  float wind_term = static_cast<float>(game.wind) / wind_drift_divisor;
  shell.x = static_cast<float>(shell.x0 + shell.t * (shell.vx + wind_term));
  shell.y = static_cast<float>(shell.y0) + shell.t * (shell.vy - shell.t / gravity_divisor);
}

bool shell_stopped(const shell_motion& shell) {
  // In this order, so that the terrain is read only over the field.
  if (shell.x < 1 || shell.x > 1000) return true;
  int column = static_cast<int>(round_even(shell.x));
  return shell.y - static_cast<float>(game.terrain[column]) < 1;
}

flight_path_end trace_flight() {
  shell_motion shell = launch_motion();
  int steps = 0;
  do {
    advance_shell(shell);
    ++steps;
  } while (!shell_stopped(shell));
  return {steps, shell.x, shell.y};
}

void fire_shell() {
  int p = game.current_player;
  int pause_count = 100 - game.game_speed;
  int trail_colour = 3 + p;

  if (game.sound_on) play_launch_sound();
  flash_sky(8);  // the muzzle flash

  shell_motion shell = launch_motion();
  do {
    advance_shell(shell);
    pset(shell.x, shell.y, shell_head_colour);
    // One wait per step through the host: the window keeps showing the
    // trail as it grows.
    delay(pause_count * flight_pause_seconds_per_count);
    pset(shell.x, shell.y, trail_colour);
  } while (!shell_stopped(shell));

  resolve_impact(shell.x, shell.y);
}
