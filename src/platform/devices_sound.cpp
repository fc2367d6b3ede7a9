// The speaker and the busy waits. Tones queue one behind the other: each
// starts exactly where the previous one ends, so a cue keeps its length no
// matter how late the program comes back from its waits.
#include <algorithm>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/host.h"

namespace {

// Host time at which the last scheduled tone ends.
double speaker_free_at = 0;

}  // namespace

void speaker_power_on() { speaker_free_at = 0; }

void tone(double frequency_hz, double ticks) {
  ticks = std::max(ticks, 0.0);  // a tone cannot end before it starts
  double start = std::max(host_now(), speaker_free_at);
  host_wait_until(start - host_tone_lookahead());
  host_play_tone(start, frequency_hz, ticks);
  speaker_free_at = start + ticks / ticks_per_second;
}

void delay(double seconds) { host_wait_until(host_now() + seconds); }
