#include "battle/shell_impact.h"

#include "battle/crater.h"
#include "battle/damage.h"
#include "battle/flash.h"
#include "battle/gun_explosion.h"
#include "battle/noise.h"
#include "console/sound_cues.h"
#include "core/game_state.h"
#include "platform/devices.h"

namespace {

// Closer to the side than this, a crater would reach past the field.
constexpr float crater_margin_low = 4;
constexpr float crater_margin_high = 996;

void whistle_away() {
  for (int f : {800, 500, 200}) {
    tone(f, 1);
    tone(20000, 0.5);  // inaudible: a pause between the falling notes
  }
}

void pass_turn() {
  // The loser of a round opens the next one.
  if (game.round_over) {
    game.current_player = 3 - game.round_winner;
  } else {
    game.current_player = 3 - game.current_player;
  }
}

}  // namespace

void resolve_impact(float x, float y) {
  if (x < 1 || x > 1000) {
    flash_sky(1);
    if (game.sound_on) whistle_away();
  } else if (x < crater_margin_low || x > crater_margin_high) {
    flash_sky(1);
    play_beep_cue();
  } else {
    dig_crater(x);
    flash_sky(1);
    if (game.sound_on) play_noise(500, 0.01);
    apply_damage(x);
    if (game.round_over) explode_gun(x, y);
  }
  pass_turn();
}
