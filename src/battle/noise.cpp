#include "battle/noise.h"

#include "core/numbers.h"
#include "platform/devices.h"

int random_pitch(int f) { return static_cast<int>(round_even(random_real() * f + 37)); }

void play_noise(int f0, double ticks) {
  for (int f = f0; f >= 2; f -= 2) tone(random_pitch(f), ticks);
}

void play_double_noise(int f0) {
  for (int f = f0; f >= 2; f -= 2) {
    tone(random_pitch(f), 0.001);
    tone(random_pitch(f), 0.01);
  }
}
