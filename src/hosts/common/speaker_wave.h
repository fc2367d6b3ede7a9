// The PC speaker as a stream of samples: square waves scheduled at sample
// positions, with continuous phase from tone to tone and a short ramp only
// where sound starts or stops after silence, so that a run of tones plays
// without gaps or clicks. Host-independent: a window host feeds its audio
// device from it.
#pragma once

#include <cstdint>
#include <deque>

inline constexpr double speaker_silent_hz = 20000;  // this and above are pauses

struct speaker_segment {
  std::int64_t start = 0;  // first sample
  std::int64_t end = 0;    // one past the last sample
  double frequency = 0;  // 0 for a pause
};

struct speaker_synth {
  int rate = 48000;
  int ramp_samples = 48;  // 1 ms at 48 kHz
  double amplitude = 6000;
  std::deque<speaker_segment> segments;  // in order, never overlapping
  std::int64_t position = 0;             // the next sample to render
  double phase = 0;                      // in cycles, 0 <= phase < 1
  double gain = 0;                       // 0 silent .. 1 full
  double last_frequency = 0;             // what a ramp down keeps playing
};

// Host time to sample positions. The mapping is restarted whenever nothing
// is left to play, so the sound follows the program within `latency` seconds
// and a long run cannot drift.
struct speaker_timeline {
  double origin = 0;  // host time of sample 0
  bool running = false;
  double latency = 0.03;  // more than one audio buffer
};

// Schedules a tone over samples [start, end), silent for frequencies of
// 20000 Hz and above; parts before what is already scheduled are left out.
void speaker_schedule(speaker_synth& synth, std::int64_t start, std::int64_t end, double frequency);

// Schedules a tone given in host time (seconds): from `start` for `seconds`.
void speaker_play(speaker_timeline& timeline, speaker_synth& synth, double now, double start,
                  double seconds, double frequency);

// The last sample anything is scheduled for (the render position when idle).
std::int64_t speaker_scheduled_end(const speaker_synth& synth);

// Fills `out` with the next `count` samples.
void speaker_render(speaker_synth& synth, std::int16_t* out, int count);
