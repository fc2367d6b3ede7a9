// How a host goes into an online set from its command line: hosting (the
// codes on standard output at once, and on the waiting screen when the host
// shows one), joining or watching, then the set's start. The same for the
// window and the headless host.
#pragma once

#include <functional>
#include <string>

#include "hosts/common/host_options.h"
#include "hosts/online/match_session.h"
#include "hosts/online/online_set.h"

namespace online {

// `cancelled` is asked every few tenths of a second while the match is
// made (Esc on the waiting screen); `screen` shows that screen. False with
// the reason when no set starts. `codes` is told a host's codes too, for a
// host that shows them beside the game (the page).
bool enter_online_set(const online_options& options, const set_start& start, const std::function<bool()>& cancelled,
                      bool screen, set_settings& settings, std::string& failure,
                      const std::function<void(const match_codes&)>& codes = nullptr);

}  // namespace online
