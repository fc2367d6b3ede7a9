// The journals of the window's last runs, kept without being asked so that
// a player can keep a good set after the fact: in the user's data folder
// ($XDG_DATA_HOME/cannonix/replays), one file a run under a dated name (UTC,
// sortable), the oldest removed beyond the last 20. Only names of this form
// are counted and removed: a replay the player renamed there stays.
#pragma once

#include <ctime>
#include <string>

inline constexpr int replays_kept = 20;

// The folder for these environment values (either may be null); "" when
// no home folder is known.
std::string kept_replays_folder(const char* xdg_data_home, const char* home);

// "2026-12-21_09-31-15_00.cxr": the moment in UTC and a number that tells
// runs of the same second apart (0..99).
std::string kept_replay_name(std::time_t utc, int number);
bool is_kept_replay_name(const std::string& name);

// Writes `bytes` under the first free name of this second (through a
// scratch file and a rename, so a name never shows half a file), making
// the folder when it is missing, then removes the oldest kept beyond
// `keep`. False with the reason when the replay could not be kept.
bool keep_replay(const std::string& folder, const std::string& bytes, std::time_t utc, std::string& problem,
                 int keep = replays_kept);
