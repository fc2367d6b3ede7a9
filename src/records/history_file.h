// The history file "Cannonix.Dat": 18-byte records in ranking order, no
// header. Record n starts at byte 18 x (n - 1): a 10-byte upper-case name
// padded with blanks, then sets played, sets won, average and highest rating
// as 16-bit little-endian two's complement numbers.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

inline constexpr int history_record_length = 18;
inline constexpr int history_name_length = 10;
inline constexpr const char* deletion_marker = "Killed^^^^";
// A history is kept whole in memory: one larger than this (about 58,000
// records) is not read, and is left as it is.
inline constexpr std::size_t largest_history = std::size_t{1} << 20;

// Record fields of the open history file (after open_history).
enum history_field { field_name = 1, field_sets_played, field_sets_won, field_rating_average, field_rating_highest };

// One record as read from or written to the file. `name` holds all the bytes
// of the name field (blanks included) after a read; on a write it is padded
// with blanks or cut to 10.
struct history_record {
  std::string name;
  int sets_played = 0;
  int sets_won = 0;
  int rating_average = 0;
  int rating_highest = 0;
};

// Opens (and creates, when absent) the history file and counts its whole
// records into history_count. A file the player may not change is opened for
// reading. Closes a handle left open before. On a failure (a file over
// largest_history among them) the player is told why and history_file and
// history_count are 0.
void open_history();
// Closing an already closed history does nothing.
void close_history();
// The open history can be shown but not changed.
bool history_is_read_only();

// Record n (from 1) of the open history; false when no history is open or
// the file operation fails (the caller reports it).
bool read_history_record(int n, history_record& record);

// The whole records of a file's bytes (an incomplete tail is not a record),
// and the bytes of records; bytes read and written back are the same.
std::vector<history_record> records_from_bytes(const std::string& bytes);
std::string bytes_from_records(const std::vector<history_record>& records);

// A change of the history is computed in memory from one reading of the
// file and reaches the disk all at once, so that a kill, a full disk or a
// second copy of the game leaves either the old or the new file. From
// begin_history_change to commit_history_change (or close_history) other
// copies of the game wait to make their own change, so that each builds on
// the other's.
//
// Opens the history and reads all its records. False when it cannot be read
// (or stays in use by another copy): the player was told that `failure`, and
// the history is closed.
bool begin_history_change(std::vector<history_record>& records, const std::string& failure);
// Replaces the history by `records` and closes it. On failure (a read-only
// history among them) the file stays byte for byte as it was and the player
// is told that `failure`.
bool commit_history_change(const std::vector<history_record>& records, const std::string& failure);

// Closes the open history and removes it when it holds no record, unless it
// is read-only or another copy of the game put records into it meanwhile.
void discard_empty_history();

// Tells the player what could not be done and why ("<file>: <reason>", by
// default the file layer's last error), in one line.
void report_history_failure(const std::string& what, const std::string& reason);
void report_history_failure(const std::string& what);
