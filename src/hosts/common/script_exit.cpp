// script_exit_code on its own: the page plays no scripts, but its replays
// end the same way.
#include "hosts/common/script_player.h"
#include "platform/host.h"
#include "platform/journal.h"

int script_exit_code(int code) {
  // A replay whose program ended before the recording's did says what it missed.
  if (code == 0 && journal_replaying() && !journal_unmet().empty()) {
    host_report_problem("replay: " + journal_unmet());
    return journal_divergence_exit_code;
  }
  return code;
}
