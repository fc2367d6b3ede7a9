// --record and --replay of cannonix-headless: the run's journal written to
// a file when the program ends, or a file's journal played back in a
// scratch folder of its own.
#pragma once

#include <string>
#include <utility>
#include <vector>

// A replay file that cannot be used (missing, not a replay, damaged, newer).
inline constexpr int replay_unusable_exit_code = 4;

using host_settings = std::vector<std::pair<std::string, std::string>>;

// Journals this run; the file (named from the current folder) is written
// when the program ends, whatever its exit code. False with the message
// when the file cannot be made.
bool record_run_into(const std::string& path, const std::string& game_version, const host_settings& settings,
                     std::string& message);

// Reads the replay at `path` (named from the current folder) and plays it
// back from the program's start. The game's files are the recording's,
// laid down in `folder` (which must be empty) or, when it is "", in a
// scratch folder removed at the end while the script's files go to the
// current folder. The settings it was recorded with come back through
// `settings`. False with the message when the file or the folder cannot be used.
bool replay_run_from(const std::string& path, const std::string& folder, host_settings& settings, std::string& message);
