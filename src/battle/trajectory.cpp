#include "battle/trajectory.h"

#include "core/game_constants.h"
#include "core/numbers.h"
#include "platform/portable_trig.h"

namespace {

constexpr float time_step = 0.3f;
constexpr float gravity_divisor = 2.5f;
constexpr float wind_drift_divisor = 50;
constexpr double velocity_drift_divisor = 1500;
constexpr double speed_divisor = 10;

}  // namespace

shell_motion launch_motion(const shot_setup& shot) {
  // 0 is straight up; player 2 fires toward smaller x.
  int a = 90 - shot.angle;
  if (shot.player == 2) a = -a;
  shell_motion shell;
  shell.x0 = shot.gun_x;
  shell.y0 = shot.gun_y;
  shell.x = static_cast<float>(shell.x0);
  shell.y = static_cast<float>(shell.y0);
  // Not the C library's: every host must fly the same path to the last bit.
  shell.vx = shot.speed * portable_sin(deg_to_rad * a) / speed_divisor;
  shell.vy = static_cast<float>(shot.speed * portable_cos(deg_to_rad * a) / speed_divisor);
  return shell;
}

void advance_shell(shell_motion& shell, int wind) {
  shell.t = shell.t + time_step;
  shell.vx = shell.vx + (shell.vx + wind) / velocity_drift_divisor;
  // x is recomputed from the whole time with the drifted vx, so the wind
  // bends the whole path. The wind term is single precision, the rest double.
  float wind_term = static_cast<float>(wind) / wind_drift_divisor;
  shell.x = static_cast<float>(shell.x0 + shell.t * (shell.vx + wind_term));
  shell.y = static_cast<float>(shell.y0) + shell.t * (shell.vy - shell.t / gravity_divisor);
}

bool shell_stopped(const shell_motion& shell, const terrain_heights& terrain) {
  // In this order, so that the terrain is read only over the field.
  if (shell.x < 1 || shell.x > 1000) return true;
  int column = static_cast<int>(round_even(shell.x));
  return shell.y - static_cast<float>(terrain[column]) < 1;
}

flight_path_end trace_path(const shot_setup& shot, const terrain_heights& terrain) {
  shell_motion shell = launch_motion(shot);
  int steps = 0;
  do {
    advance_shell(shell, shot.wind);
    ++steps;
  } while (!shell_stopped(shell, terrain));
  return {steps, shell.x, shell.y};
}
