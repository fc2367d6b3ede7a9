// Pieces of the devices half of the machine shared between its files: each
// device file brings its own state back to power-on for devices_reset, and
// the file services share their failure note.
#pragma once

#include <sys/stat.h>

#include <string>

void keyboard_power_on();
void speaker_power_on();
void mouse_driver_power_on();
void files_close_all();
// A wait for input comes between two delays: the second starts afresh.
void break_delay_chain();

// Notes "<name>: <reason>" for last_file_error(); always false.
bool file_failure(const std::string& name, const std::string& reason);
// Removes the scratch copies replace_file left beside the file at `path`
// when a copy of the program was killed while writing one: those no copy
// holds. On a file system without locks, those at least
// `older_than_seconds` old instead.
void remove_stale_copies(const std::string& path, double older_than_seconds);

// Where the file of a game name is on disk: the name itself when it is no
// link (`exists` false when nothing is there), or the file at the end of a
// link the game follows (file_links.cpp). False, the reason noted, for a
// link it does not follow and for one that leads nowhere.
struct file_place {
  std::string path;
  bool exists = false;
  struct stat about {};  // of the file itself, when it exists
};
bool find_file_place(const std::string& name, file_place& place);
// A change to the files made past the system-call layer (stdio output),
// counted for files_version().
void note_file_change();
