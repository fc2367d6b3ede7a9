// The screen a host shows while an online set starts: the match code to
// send the friend (and the watch code), or what it is joining, with Esc to
// cancel; in the game's own style (the names screen's shade and boxes), on
// the machine's text screen before the program runs.
#pragma once

#include <string>
#include <vector>

namespace online {

// `lines`: at most 8, each at most 66 characters (longer ones are cut).
void show_online_screen(const std::string& heading, const std::vector<std::string>& lines);

}  // namespace online
