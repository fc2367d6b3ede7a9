/*
 * Plays falling runs of short random tones, and works out how long the double run lasts from the
 * same two lengths it plays.
 */
#include "battle/noise.h"

#include "core/numbers.h"
#include "platform/devices.h"

namespace {

constexpr double click_ticks = 0.001;
constexpr double rumble_ticks = 0.01;

}  // namespace

int random_pitch(int f) { return static_cast<int>(round_even(random_real() * f + 37)); }

void play_noise(int f0, double ticks) {
  for (int f = f0; f >= 2; f -= 2) tone(random_pitch(f), ticks);
}

void play_double_noise(int f0) {
  for (int f = f0; f >= 2; f -= 2) {
    tone(random_pitch(f), click_ticks);
    tone(random_pitch(f), rumble_ticks);
  }
}

double double_noise_seconds(int f0) {
  // An f0 of 7 sounds at 7, 5 and 3, which is 7 / 2 = 3 steps.
  const int steps = f0 >= 2 ? f0 / 2 : 0;
  return steps * (click_ticks + rumble_ticks) / ticks_per_second;
}
