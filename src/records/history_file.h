// The history file "Cannonix.Dat": 18-byte records in ranking order, no
// header. Record n starts at byte 18 x (n - 1): a 10-byte upper-case name
// padded with blanks, then sets played, sets won, average and highest rating
// as 16-bit little-endian two's complement numbers.
#pragma once

#include <string>
#include <vector>

inline constexpr int history_record_length = 18;
inline constexpr int history_name_length = 10;
inline constexpr const char* deletion_marker = "Killed^^^^";
inline constexpr const char* scratch_file_name = "Temp.Dat";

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
// records into history_count. Closes a handle left open before. On a failure
// the reason goes to standard error and history_file and history_count are 0.
void open_history();
// Closing an already closed history does nothing.
void close_history();

// Record n (from 1) of the open history. Both do nothing and give false when
// no history is open or the file operation fails (the caller reports it).
bool read_history_record(int n, history_record& record);
bool write_history_record(int n, const history_record& record);

// Replaces the history file by the given records (numbers into the current
// file) in that order, through the scratch file and an atomic rename, so that
// an interruption leaves either the old or the new file. The history is closed
// afterwards in every case. On failure the old file stays as it was and the
// reason goes to standard error.
bool rewrite_history(const std::vector<int>& records_to_keep);

// One line on standard error: what could not be done and why ("<file>:
// <reason>", by default the file layer's last error).
void report_history_failure(const std::string& what, const std::string& reason);
void report_history_failure(const std::string& what);
