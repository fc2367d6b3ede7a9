#include "battle/shell_flight.h"

#include "battle/flash.h"
#include "battle/noise.h"
#include "battle/shell_impact.h"
#include "core/game_state.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

constexpr int shell_head_colour = 62;  // shows as yellow: only the low four bits count

void play_launch_sound() {
  for (int f = 150; f >= 40; f -= 5) tone(random_pitch(f), 0.1);
}

}  // namespace

shot_setup current_shot() {
  const int p = game.current_player;
  shot_setup shot;
  shot.player = p;
  shot.angle = game.angle[p];
  shot.speed = game.speed[p];
  shot.gun_x = game.gun_x[p];
  shot.gun_y = game.gun_y[p];
  shot.wind = game.wind;
  return shot;
}

shell_motion launch_motion() { return launch_motion(current_shot()); }

void advance_shell(shell_motion& shell) { advance_shell(shell, game.wind); }

bool shell_stopped(const shell_motion& shell) { return shell_stopped(shell, game.terrain); }

flight_path_end trace_flight() { return trace_path(current_shot(), game.terrain); }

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
