#include "records/history_file.h"

#include <cstdint>
#include <string>

#include "core/game_constants.h"
#include "core/game_state.h"
#include "platform/devices.h"

namespace {

// Long enough for any copy's change to finish, short enough not to look hung.
constexpr double lock_wait_seconds = 5;

}  // namespace

void report_history_failure(const std::string& what, const std::string& reason) {
  report_problem(std::string(product_name) + ": " + what + ": " + reason);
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
  const std::int64_t length = file_length(file);
  if (length < 0) {
    report_history_failure("cannot open the players' history");
    close_file(file);
    return;
  }
  if (static_cast<std::uint64_t>(length) > largest_history) {
    report_history_failure("cannot open the players' history",
                           game.history_file_name + ": too large for a players' history (" + std::to_string(length) +
                               " bytes, at most " + std::to_string(largest_history) + "): it is left as it is");
    close_file(file);
    return;
  }
  game.history_file = file;
  define_fields(file, {history_name_length, 2, 2, 2, 2});
  // An incomplete tail (a damaged file) is not a record; no change copies it.
  game.history_count = static_cast<int>(length / history_record_length);
}

bool history_is_read_only() { return game.history_file != 0 && file_is_read_only(game.history_file); }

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

std::vector<history_record> records_from_bytes(const std::string& bytes) {
  std::vector<history_record> records(bytes.size() / history_record_length);
  for (std::size_t n = 0; n < records.size(); ++n) {
    const std::size_t at = n * history_record_length;
    history_record& record = records[n];
    record.name = bytes.substr(at, history_name_length);
    record.sets_played = bytes_to_int(bytes.substr(at + 10, 2));
    record.sets_won = bytes_to_int(bytes.substr(at + 12, 2));
    record.rating_average = bytes_to_int(bytes.substr(at + 14, 2));
    record.rating_highest = bytes_to_int(bytes.substr(at + 16, 2));
  }
  return records;
}

std::string bytes_from_records(const std::vector<history_record>& records) {
  std::string bytes;
  bytes.reserve(records.size() * history_record_length);
  for (const history_record& record : records) {
    std::string name = record.name.substr(0, history_name_length);
    name.resize(history_name_length, ' ');
    bytes += name;
    bytes += int_to_bytes(record.sets_played);
    bytes += int_to_bytes(record.sets_won);
    bytes += int_to_bytes(record.rating_average);
    bytes += int_to_bytes(record.rating_highest);
  }
  return bytes;
}

namespace {

// Holds the open history against other copies of the game; a read-only one
// is never changed, so it needs no hold.
bool hold_history() {
  if (history_is_read_only()) return true;
  if (!lock_file(game.history_file, lock_wait_seconds)) return false;
  if (lock_missing_news())
    report_problem(std::string(product_name) + ": " + game.history_file_name +
                   " cannot be locked on this file system: two copies of the game ending sets here at the same time "
                   "could lose one of them");
  return true;
}

}  // namespace

bool begin_history_change(std::vector<history_record>& records, const std::string& failure) {
  records.clear();
  open_history();
  if (game.history_file == 0) return false;
  std::string bytes;
  if (!hold_history() || !read_whole_file(game.history_file, bytes, largest_history)) {
    report_history_failure(failure);
    close_history();
    return false;
  }
  records = records_from_bytes(bytes);
  game.history_count = static_cast<int>(records.size());
  return true;
}

bool commit_history_change(const std::vector<history_record>& records, const std::string& failure) {
  if (game.history_file == 0) return false;
  if (history_is_read_only()) {
    report_history_failure(failure, game.history_file_name + " is read-only");
    close_history();
    return false;
  }
  bool replaced = replace_file(game.history_file_name, bytes_from_records(records));
  // The hold ends only now, after the new file took the old one's place.
  close_history();
  if (!replaced) report_history_failure(failure);
  return replaced;
}

void discard_empty_history() {
  if (game.history_file == 0) return;
  std::string bytes;
  // Removed only while held, so that a copy that has just written the first
  // records into it does not lose them.
  if (!history_is_read_only() && hold_history() && read_whole_file(game.history_file, bytes, largest_history) &&
      bytes.empty()) {
    delete_file(game.history_file_name);
  }
  close_history();
}
