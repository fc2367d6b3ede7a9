#include "console/sound_cues.h"

#include "core/game_state.h"
#include "platform/devices.h"

void play_rising_cue() {
  if (!game.sound_on) return;
  for (int k = 1; k <= 3; ++k) tone(1000 * k, 0.5);
}

void play_beep_cue() {
  if (!game.sound_on) return;
  tone(400, 0.2);
}

void play_failure_cue() {
  if (!game.sound_on) return;
  tone(150, 1);
  tone(32000, 2);  // inaudible: a pause between the two low tones
  tone(110, 4);
}
