// The speaker and the busy waits. Tones queue one behind the other: each
// starts exactly where the previous one ends, so a cue keeps its length no
// matter how late the program comes back from its waits. Delays that follow
// one another chain the same way: each is due a fixed time after the one
// before was due, so the shell's flight keeps its pace however late each
// wait ends.
#include <algorithm>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/host.h"

namespace {

// Host time at which the last scheduled tone ends.
double speaker_free_at = 0;

// When the last delay was due, while delays follow one another with no
// other wait between them.
bool delay_chained = false;
double delay_due_at = 0;
// A delay that comes back later than this starts a new chain, so that a
// stalled program does not race through its next steps to catch up.
constexpr double longest_catch_up = 0.05;

}  // namespace

void speaker_power_on() {
  speaker_free_at = 0;
  delay_chained = false;
}

void break_delay_chain() { delay_chained = false; }

void tone(double frequency_hz, double ticks) {
  ticks = std::max(ticks, 0.0);  // a tone cannot end before it starts
  delay_chained = false;
  double start = std::max(host_now(), speaker_free_at);
  host_wait_until(start - host_tone_lookahead());
  host_play_tone(start, frequency_hz, ticks);
  speaker_free_at = start + ticks / ticks_per_second;
}

void delay(double seconds) {
  const double now = host_now();
  const double late = now - delay_due_at;
  const double start = delay_chained && late >= 0 && late <= longest_catch_up ? delay_due_at : now;
  delay_due_at = start + std::max(seconds, 0.0);
  delay_chained = true;
  host_wait_until(delay_due_at);
}
