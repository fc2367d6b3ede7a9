// --record and --replay, as every host does them: the run's journal written
// to a file when the program ends, or a file's journal played back in a
// scratch folder of its own, so that a replay never reads or writes the
// player's own files.
#pragma once

#include <string>

#include "hosts/common/recorded_settings.h"

// A replay file that cannot be used (missing, not a replay, damaged, newer).
// One that no longer matches its recording ends with the journal's
// divergence code (platform/journal.h).
inline constexpr int replay_unusable_exit_code = 4;

// Journals this run; the file (named from the current folder) is written
// when the program ends, whatever its exit code; `program` names the
// program in the message of a failure then. False with the message when
// the file cannot be made. The host's start clock, date and mouse must be
// known already.
bool record_run_into(const std::string& path, const std::string& game_version, const host_settings& settings,
                     const std::string& program, std::string& message);

// Reads the replay at `path` (named from the current folder) and plays it
// back from the program's start. The game's files are the recording's,
// laid down in `folder` (which must be empty) or, when it is "", in a
// scratch folder removed at the end while the script's files go to the
// current folder. The settings it was recorded with come back through
// `settings`. False with the message when the file or the folder cannot be used.
bool replay_run_from(const std::string& path, const std::string& folder, host_settings& settings, std::string& message);

// Whether a journal saw a round end (its first state digest): a run worth keeping.
bool journal_played_a_round();
