// Any bytes as the players' history: read, a set folded in, a record erased,
// and the change carried through the files. The input starts with the set
// (two ratings, two names) and the name to erase; the rest is the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "fuzz_folder.h"

#include "console/letter_case.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "records/history_file.h"
#include "records/history_update.h"
#include "records/scoresheet.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

struct reader {
  const std::uint8_t* data;
  std::size_t size;
  std::size_t at = 0;
  int byte() { return at < size ? data[at++] : 0; }
  int rating() { return static_cast<std::int16_t>(byte() | byte() << 8); }
  std::string text() {
    std::string t;
    for (int n = byte() % 14; n > 0 && at < size; --n) t += static_cast<char>(data[at++]);
    return t;
  }
  std::string rest() { return std::string(reinterpret_cast<const char*>(data + at), size - at); }
};

bool same(const std::vector<history_record>& a, const std::vector<history_record>& b) {
  return bytes_from_records(a) == bytes_from_records(b);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_fuzz_folder();
  headless_reset();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  reader in{data, size};
  const int rating_1 = in.rating(), rating_2 = in.rating();
  const std::string name_1 = in.text(), name_2 = in.text(), erased = in.text();
  const std::string file = in.rest();

  // Reading: whole records only, and their bytes come back unchanged.
  std::vector<history_record> records = records_from_bytes(file);
  check(records.size() == file.size() / history_record_length);
  check(bytes_from_records(records) == file.substr(0, records.size() * history_record_length));

  // The set: the first set gives two records, winner first; later sets add a
  // record for each player not on file and rank them all.
  std::vector<history_record> updated = records;
  fold_set_into_records(updated, name_1, rating_1, name_2, rating_2);
  if (records.empty()) {
    check(updated.size() == 2);
    check(updated[0].sets_won == 1 && updated[1].sets_won == 0);
  } else {
    check(updated.size() >= records.size() && updated.size() <= records.size() + 2);
    for (std::size_t n = 1; n < updated.size(); ++n) {
      const history_record &a = updated[n - 1], &b = updated[n];
      check(ranking_score(a.sets_played, a.sets_won, a.rating_average, a.rating_highest) >=
            ranking_score(b.sets_played, b.sets_won, b.rating_average, b.rating_highest));
    }
  }

  // The erase: a name on file goes with every marked record; otherwise nothing changes.
  std::vector<history_record> after_erase = updated;
  const std::string wanted = upper_case(trim_blanks(erased));
  if (erase_first_named(after_erase, wanted)) {
    check(after_erase.size() < updated.size());
    for (const history_record& r : after_erase) check(r.name != deletion_marker);
  } else {
    check(same(after_erase, updated));
  }

  // Through the files: the change reads what is on disk and leaves exactly the new records.
  {
    std::FILE* out = std::fopen("Cannonix.Dat", "wb");
    if (out == nullptr) std::abort();
    std::fwrite(file.data(), 1, file.size(), out);
    std::fclose(out);
  }
  std::vector<history_record> read;
  check(begin_history_change(read, "fuzz"));
  check(same(read, records));
  check(commit_history_change(after_erase, "fuzz"));
  open_history();
  check(game.history_count == static_cast<int>(after_erase.size()));
  std::vector<history_record> on_disk;
  for (int n = 1; n <= game.history_count; ++n) {
    history_record r;
    check(read_history_record(n, r));
    on_disk.push_back(r);
  }
  check(same(on_disk, after_erase));
  close_history();
  check(headless_problems().empty());
  return 0;
}
