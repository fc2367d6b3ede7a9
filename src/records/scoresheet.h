// The ranked scoresheet: nine records a page, browsed with keys or mouse,
// with the erasing of a player's record by name.
#pragma once

#include <string>
#include <vector>

#include "records/history_file.h"

// Runs the browser until F10; the history file is closed on leaving.
void show_scoresheet();
// The key-help line on row 23 for the current history_count.
void show_scoresheet_keys();
// Asks for a name and erases the first record carrying it. Returns with the
// history open again and history_count describing it.
void delete_player_record();

// Removes the first record whose name (trailing blanks aside) is `wanted`,
// and with it every record an interrupted erase left marked. False, nothing
// changed, when no record has that name.
bool erase_first_named(std::vector<history_record>& records, const std::string& wanted);
