#include "records/history_file.h"

#include <iostream>

#include "core/game_constants.h"
#include "core/game_state.h"
#include "platform/devices.h"

void report_history_failure(const std::string& what, const std::string& reason) {
  std::cerr << product_name << ": " << what << ": " << reason << '\n';
}

void report_history_failure(const std::string& what) { report_history_failure(what, last_file_error()); }

void close_history() {
  if (game.history_file != 0) close_file(game.history_file);
  game.history_file = 0;
}

void open_history() {
  // Never two handles on the same file: the second would see stale data.
  close_history();
  game.history_count = 0;
  game.history_file_name = std::string(product_name) + ".Dat";

  int file = free_file_number();
  if (!open_records(file, game.history_file_name, history_record_length)) {
    report_history_failure("cannot open the players' history");
    return;
  }
  // An unknown length must not pass for an empty history: the first set
  // would then be written over the records.
  long length = file_length(file);
  if (length < 0) {
    report_history_failure("cannot open the players' history");
    close_file(file);
    return;
  }
  game.history_file = file;
  define_fields(file, {history_name_length, 2, 2, 2, 2});
  // An incomplete tail (a damaged file) is not a record; the next append
  // overwrites it and no rewrite copies it.
  game.history_count = static_cast<int>(length / history_record_length);
}

bool read_history_record(int n, history_record& record) {
  int file = game.history_file;
  if (file == 0 || !get_record(file, n)) return false;
  record.name = get_field(file, field_name);
  record.sets_played = bytes_to_int(get_field(file, field_sets_played));
  record.sets_won = bytes_to_int(get_field(file, field_sets_won));
  record.rating_average = bytes_to_int(get_field(file, field_rating_average));
  record.rating_highest = bytes_to_int(get_field(file, field_rating_highest));
  return true;
}

bool write_history_record(int n, const history_record& record) {
  int file = game.history_file;
  if (file == 0) return false;
  set_field(file, field_name, record.name);
  set_field(file, field_sets_played, int_to_bytes(record.sets_played));
  set_field(file, field_sets_won, int_to_bytes(record.sets_won));
  set_field(file, field_rating_average, int_to_bytes(record.rating_average));
  set_field(file, field_rating_highest, int_to_bytes(record.rating_highest));
  return put_record(file, n);
}

namespace {

// The record buffer after get_record, all 18 bytes as they are on disk.
std::string whole_record(int file) {
  std::string bytes;
  for (int field = field_name; field <= field_rating_highest; ++field) bytes += get_field(file, field);
  return bytes;
}

// Writes the kept records into a fresh scratch file and forces it to the disk.
// Returns false with the reason in last_file_error().
bool write_scratch_copy(int scratch, const std::vector<int>& records_to_keep) {
  if (!open_records(scratch, scratch_file_name, history_record_length)) return false;
  define_fields(scratch, {history_record_length});
  int next = 0;
  for (int n : records_to_keep) {
    if (!get_record(game.history_file, n)) return false;
    set_field(scratch, 1, whole_record(game.history_file));
    if (!put_record(scratch, ++next)) return false;
  }
  return flush_file(scratch);
}

}  // namespace

bool rewrite_history(const std::vector<int>& records_to_keep) {
  if (game.history_file == 0) return false;
  const std::string failure = "the players' history was not saved";

  // A scratch file left by an interrupted run is only an unfinished copy:
  // the history it was made from was never replaced.
  if (file_exists(scratch_file_name) && !delete_file(scratch_file_name)) {
    report_history_failure(failure);
    close_history();
    return false;
  }

  int scratch = free_file_number();
  bool written = write_scratch_copy(scratch, records_to_keep);
  std::string reason = written ? std::string() : last_file_error();
  close_history();
  close_file(scratch);

  // The rename replaces the old file in one step: at every moment one
  // complete history file exists.
  if (written && rename_file(scratch_file_name, game.history_file_name)) return true;
  if (written) reason = last_file_error();
  report_history_failure(failure, reason);
  if (file_exists(scratch_file_name)) delete_file(scratch_file_name);
  return false;
}
