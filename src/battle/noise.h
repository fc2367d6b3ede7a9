// The rumbling sounds of a shot: runs of short tones of random pitch whose
// range narrows from f0 down to 2.
#pragma once

// One tone of the given length for each f = f0, f0 - 2, ..., 2.
void play_noise(int f0, double ticks);
// Two tones for each step, a click of 0.001 tick and one of 0.01 tick.
void play_double_noise(int f0);
// How long play_double_noise(f0) sounds, in seconds.
double double_noise_seconds(int f0);
// A tone between 37 Hz and 37 + f Hz.
int random_pitch(int f);
