// The history file "Cannonix.Dat": 18-byte records in ranking order.
#pragma once

#include <string>
#include <vector>

inline constexpr int history_record_length = 18;
inline constexpr const char* deletion_marker = "Killed^^^^";
inline constexpr const char* scratch_file_name = "Temp.Dat";

// Record fields of the open history file (after open_history).
enum history_field { field_name = 1, field_sets_played, field_sets_won, field_rating_average, field_rating_highest };

void open_history();
void close_history();
// Rewrites the history file as the given records (numbers into the current file), in that order.
// On failure the old file stays as it was and the reason goes to standard error.
bool rewrite_history(const std::vector<int>& records_to_keep);
