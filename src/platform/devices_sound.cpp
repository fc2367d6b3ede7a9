// The speaker and the busy waits. Tones queue one behind the other: each
// starts exactly where the previous one ends, so a cue keeps its length no
// matter how late the program comes back from its waits.
#include <algorithm>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/host.h"

namespace {

struct speaker_state {
  double free_at = 0;       // host time at which the last scheduled tone ends
  double scheduled_at = 0;  // host time of the last scheduling
};

speaker_state speaker;

}  // namespace

void speaker_power_on() { speaker = speaker_state{}; }

void tone(double frequency_hz, double ticks) {
  double now = host_now();
  // The host's clock only runs backwards when a new machine starts (the
  // headless host's reset); a queue of the old timeline means nothing then.
  if (now < speaker.scheduled_at) speaker = speaker_state{};
  ticks = std::max(ticks, 0.0);
  double start = std::max(now, speaker.free_at);
  host_wait_until(start - host_tone_lookahead());
  host_play_tone(start, frequency_hz, ticks);
  speaker.free_at = start + ticks / ticks_per_second;
  speaker.scheduled_at = host_now();
}

void delay(double seconds) { host_wait_until(host_now() + seconds); }
