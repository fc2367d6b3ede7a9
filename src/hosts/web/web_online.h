// An online set in the page: ?host, ?join=CODE or ?watch=CODE, as the
// window's --host, --join and --watch.
#pragma once

#include <string>

#include "hosts/common/host_options.h"

// Before the program runs: the codes screen in the picture (Esc cancels)
// until the set starts, then the computer's sides both machines agreed on.
// A set that cannot start ends the program with code 6, the reason on the page.
void web_online_enter(const online_options& options, bool computer, const std::string& level);
// At the program's end: this machine's part ends (the other learns why) and
// the page is told the set's digests.
void web_online_program_ends();
