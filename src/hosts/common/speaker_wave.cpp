#include "hosts/common/speaker_wave.h"

#include <algorithm>
#include <cmath>

void speaker_schedule(speaker_synth& synth, std::int64_t start, std::int64_t end, double frequency) {
  start = std::max({start, synth.position, speaker_scheduled_end(synth)});
  if (end <= start) return;
  // Pauses are kept too: they hold the timeline, so a tone after a pause
  // comes exactly when it is due.
  const bool silent = frequency >= speaker_silent_hz || frequency <= 0;
  synth.segments.push_back(speaker_segment{start, end, silent ? 0 : frequency});
}

std::int64_t speaker_scheduled_end(const speaker_synth& synth) {
  return synth.segments.empty() ? synth.position : std::max(synth.position, synth.segments.back().end);
}

void speaker_play(speaker_timeline& timeline, speaker_synth& synth, double now, double start,
                  double seconds, double frequency) {
  // With nothing left to play the timeline starts again: this tone then
  // sounds when it is due, but no sooner than `latency` from now.
  if (!timeline.running || speaker_scheduled_end(synth) <= synth.position) {
    const double lead = std::max(start - now, timeline.latency);
    timeline.origin = start - lead - static_cast<double>(synth.position) / synth.rate;
    timeline.running = true;
  }
  // Both ends from absolute times, so that consecutive tones meet exactly
  // and a cue's total length holds to a sample.
  const auto sample_of = [&](double t) { return std::llround((t - timeline.origin) * synth.rate); };
  speaker_schedule(synth, sample_of(start), sample_of(start + seconds), frequency);
}

void speaker_render(speaker_synth& synth, std::int16_t* out, int count) {
  const double step = 1.0 / synth.ramp_samples;
  for (int i = 0; i < count; ++i, ++synth.position) {
    while (!synth.segments.empty() && synth.segments.front().end <= synth.position) {
      synth.segments.pop_front();
    }
    const bool sounding = !synth.segments.empty() && synth.segments.front().start <= synth.position &&
                          synth.segments.front().frequency > 0;
    if (sounding) {
      synth.last_frequency = synth.segments.front().frequency;
      synth.gain = std::min(1.0, synth.gain + step);
    } else {
      synth.gain = std::max(0.0, synth.gain - step);
    }
    if (synth.gain <= 0) {
      synth.phase = 0;  // the next sound starts on a fresh cycle
      out[i] = 0;
      continue;
    }
    const double level = synth.phase < 0.5 ? 1.0 : -1.0;
    out[i] = static_cast<std::int16_t>(std::lrint(level * synth.gain * synth.amplitude));
    synth.phase += synth.last_frequency / synth.rate;
    synth.phase -= std::floor(synth.phase);
  }
}
