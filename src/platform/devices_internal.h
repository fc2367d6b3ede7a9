// Pieces of the devices half of the machine shared between its files: each
// device file brings its own state back to power-on for devices_reset, and
// the file services share their failure note.
#pragma once

#include <string>

void keyboard_power_on();
void speaker_power_on();
void mouse_driver_power_on();
void files_close_all();
// A wait for input comes between two delays: the second starts afresh.
void break_delay_chain();

// Notes "<name>: <reason>" for last_file_error(); always false.
bool file_failure(const std::string& name, const std::string& reason);
// Removes the scratch copies replace_file left beside `name` when a copy of
// the program was killed while writing one, if they are at least
// `older_than_seconds` old.
void remove_stale_copies(const std::string& name, double older_than_seconds);
// A change to the files made past the system-call layer (stdio output),
// counted for files_version().
void note_file_change();
