// Where the devices meet the journal (journal.h): every device the program
// takes input from calls these, and the journal feeds the devices back in a
// replay. Only the devices include this.
#pragma once

#include <cstdint>
#include <string>

// A look of the program at its input (a keyboard or mouse driver service)
// begins and ends; within it, the host's answer to a look for input came back.
void journal_look_begins();
void journal_host_answered();
void journal_look_ends();

// The host hands over input: true when the devices should take it (no
// replay), and in a recording it is noted at its slot.
bool journal_takes_key(int character, int scan_code);
bool journal_takes_pointer(int x, int y);
bool journal_takes_buttons(int bits);
bool journal_takes_shift(int value);

// Readings of the outside world: the live value goes in, the value the
// program takes comes out (the recorded one in a replay).
double journal_clock(double live);
std::string journal_date(const std::string& live);
std::string journal_time(const std::string& live);
std::uint64_t journal_seed(std::uint64_t live);
bool journal_mouse_installed(bool live);
// The clock's start and the time passed since, as the clock device reckons
// the time of day and the date: the host's own, but in a live set the set's
// (the host machine's start, and the time the drivers passed in turn).
double journal_start_seconds(double live);
void journal_start_date(int& year, int& month, int& day);
double journal_elapsed(double live);

// Files. The first look at a name (to find, open or make it) notes what was
// there; a replay puts it into its scratch folder at that moment.
void journal_file_seen(const std::string& game_name);
// A whole read under the lock: the live outcome goes in; in a replay the
// recorded bytes (or failure) come out.
bool journal_whole_read(const std::string& name, bool ok, std::string& bytes);
// Before a lock: false when the replay's recording could not get it (the
// reason is then in `failure`); after it, the outcome is noted (a failure's
// reason as last_file_error() has it).
bool journal_lock_may_try(const std::string& name, std::string& failure);
void journal_lock_outcome(const std::string& name, bool held);
// The program put new bytes in the place of a file.
void journal_file_written(const std::string& name, const std::string& bytes);

// The devices the journal feeds in a replay, past the host's input.
bool keyboard_store(int character, int scan_code);
void keyboard_store_shift(int value);
void mouse_driver_place(int x, int y);
void mouse_driver_press(int bits);
