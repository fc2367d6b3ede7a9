// The settings a run was recorded with (the computer's sides and level),
// given back to the game when it is replayed; apart from the rest of a
// replay's setup so that a host without files of its own can use it.
#pragma once

#include <string>
#include <utility>
#include <vector>

using host_settings = std::vector<std::pair<std::string, std::string>>;

// The recorded computer's sides and level, given to the game's choosers;
// false when one is a value this program does not take.
bool apply_recorded_settings(const host_settings& settings, bool (*choose_computer)(const std::string&),
                             bool (*choose_level)(const std::string&));
