/*
 * Exercises the players' history on real files: opening it, reading records by number, replacing
 * it whole and refusing what cannot be used. Opening leaves its outcome in game.history_file,
 * where 0 means no open file, and in game.history_count. A change takes two steps:
 * begin_history_change hands over the records, and commit_history_change writes the list it is
 * given and leaves the file closed. Reports to the player gather in headless_problems(), so the
 * tests check both their number and their wording. The files are named relative to the current
 * directory, which must hold nothing else when a test lists it.
 */
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <filesystem>

#include "platform/devices.h"
#include "platform/file_faults.h"
#include "records_fixture.h"

namespace {

using history_file_test = records_test;

TEST_F(history_file_test, an_absent_file_is_created_empty) {
  open_history();
  EXPECT_EQ(game.history_file_name, "Cannonix.Dat");
  EXPECT_NE(game.history_file, 0);
  EXPECT_EQ(game.history_count, 0);
  EXPECT_TRUE(std::filesystem::exists("Cannonix.Dat"));
  EXPECT_EQ(std::filesystem::file_size("Cannonix.Dat"), 0u);
}

// The number is given back before a new one is taken, so opening twice yields the same number and
// leaks none; after closing, it is the next free number again.
TEST_F(history_file_test, opening_again_closes_the_first_handle) {
  open_history();
  int first = game.history_file;
  open_history();
  EXPECT_EQ(game.history_file, first);
  close_history();
  EXPECT_EQ(game.history_file, 0);
  EXPECT_EQ(free_file_number(), first);
  close_history();  // already closed: nothing happens
}

TEST_F(history_file_test, records_are_eighteen_bytes_little_endian_and_read_back_unchanged) {
  const std::string bytes = bytes_from_records({{"ANN", 3, 1, 25, 40}, {"ELEVENCHARS", -1, 32767, -32768, 0}});
  // A name is padded with blanks or cut to ten bytes, and four 16-bit numbers follow, low byte
  // first: 10 + 4 x 2 = 18. So 25 becomes 25, 0 and -32768 becomes 0, 0x80. The braced lists keep
  // the zero bytes, which would end an ordinary literal.
  std::string expected = "ANN       ";
  expected += std::string{3, 0, 1, 0, 25, 0, 40, 0};
  expected += "ELEVENCHAR" + std::string{'\xFF', '\xFF', '\xFF', '\x7F', 0, '\x80', 0, 0};
  EXPECT_EQ(bytes, expected);
  // Any bytes at all come back as they were: a change never alters a record it does not touch.
  std::string odd;
  // 36 bytes make two whole records, and since 37 is odd no byte value repeats, so the names hold
  // unprintable bytes too.
  for (int i = 0; i < 36; ++i) odd += static_cast<char>(i * 37 + 11);
  EXPECT_EQ(bytes_from_records(records_from_bytes(odd)), odd);

  write_bytes("Cannonix.Dat", bytes);
  open_history();
  EXPECT_EQ(game.history_count, 2);
  history_record record;
  // Record numbers start at 1. Reading the second before the first shows that a read goes by
  // number and not by the position the last one left.
  ASSERT_TRUE(read_history_record(2, record));
  EXPECT_EQ(record.name, "ELEVENCHAR");
  EXPECT_EQ(record.sets_played, -1);
  EXPECT_EQ(record.sets_won, 32767);
  EXPECT_EQ(record.rating_average, -32768);
  ASSERT_TRUE(read_history_record(1, record));
  EXPECT_EQ(record.name, "ANN       ");
  EXPECT_EQ(record.rating_highest, 40);
}

TEST_F(history_file_test, a_change_replaces_the_file_by_the_records_given_and_leaves_nothing_behind) {
  const std::vector<stored_record> records = {
      {"A", 1, 0, 1, 1}, {"B", 2, 0, 2, 2}, {"C", 3, 0, 3, 3}, {"D", 4, 0, 4, 4}};
  struct change_case {
    const char* what;
    std::string file;
    std::string leftover;  // a file left by an interrupted run
  };
  // The incomplete tail makes the file 4 x 18 + 3 = 75 bytes long: the count is still 4, and the
  // three odd bytes are gone after the change.
  for (const change_case& c : {
           change_case{"plain", history_bytes(records), ""},
           change_case{"scratch file of a killed copy", history_bytes(records), "Cannonix.Dat.k1LLed.tmp"},
           change_case{"incomplete tail", history_bytes(records) + "xyz", ""},
       }) {
    SCOPED_TRACE(c.what);
    write_bytes("Cannonix.Dat", c.file);
    if (!c.leftover.empty()) write_bytes(c.leftover, std::string(100, 'Z'));
    std::vector<history_record> read;
    ASSERT_TRUE(begin_history_change(read, "changing failed"));
    ASSERT_EQ(read.size(), 4u);
    EXPECT_EQ(game.history_count, 4);
    // The list given becomes the whole file, in its order: B is left out and so erased, and C
    // moves to the front.
    EXPECT_TRUE(commit_history_change({read[2], read[0], read[3]}, "changing failed"));
    EXPECT_EQ(game.history_file, 0);
    EXPECT_EQ(history(), history_bytes({records[2], records[0], records[3]}));
    std::vector<std::string> names;
    // Listing the directory catches any scratch file, both one this change might leave and the one
    // planted above.
    for (const auto& entry : std::filesystem::directory_iterator(".")) names.push_back(entry.path().filename());
    EXPECT_EQ(names, std::vector<std::string>{"Cannonix.Dat"});
    EXPECT_TRUE(headless_problems().empty());
  }
}

TEST_F(history_file_test, a_read_only_history_is_shown_but_never_changed) {
  const std::string before = history_bytes({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}});
  write_bytes("Cannonix.Dat", before);
  std::filesystem::permissions("Cannonix.Dat", std::filesystem::perms::owner_read | std::filesystem::perms::group_read |
                                                   std::filesystem::perms::others_read);
  open_history();
  EXPECT_TRUE(history_is_read_only());
  EXPECT_EQ(game.history_count, 2);
  history_record record;
  ASSERT_TRUE(read_history_record(2, record));
  EXPECT_EQ(record.name, "BOB       ");

  std::vector<history_record> read;
  // Beginning a change succeeds on a read-only file; only the commit fails. It still closes the
  // file, and the words passed in become the middle of the report.
  ASSERT_TRUE(begin_history_change(read, "the set was not recorded"));
  EXPECT_FALSE(commit_history_change({read[1], read[0]}, "the set was not recorded"));
  EXPECT_EQ(history(), before);
  EXPECT_EQ(game.history_file, 0);
  ASSERT_EQ(headless_problems().size(), 1u);
  EXPECT_EQ(headless_problems()[0], "Cannonix: the set was not recorded: Cannonix.Dat is read-only");
}

TEST_F(history_file_test, a_history_that_cannot_be_opened_is_reported_and_left_alone) {
  // A directory under the file's name makes opening fail whatever the permissions are.
  std::filesystem::create_directory("Cannonix.Dat");
  testing::internal::CaptureStderr();
  open_history();
  std::string message = testing::internal::GetCapturedStderr();

  EXPECT_EQ(game.history_file, 0);
  EXPECT_EQ(game.history_count, 0);
  EXPECT_NE(message.find("Cannonix.Dat"), std::string::npos) << message;

  history_record record;
  EXPECT_FALSE(read_history_record(1, record));
  std::vector<history_record> read;
  EXPECT_FALSE(begin_history_change(read, "changing failed"));
  EXPECT_FALSE(commit_history_change({{"ANN", 1, 1, 1, 1}}, "changing failed"));
  EXPECT_TRUE(std::filesystem::is_directory("Cannonix.Dat"));
  // Opening, reading, beginning and committing all came to nothing, yet only two reports may reach
  // the player.
  EXPECT_EQ(headless_problems().size(), 2u);
}

}  // namespace

namespace {

TEST_F(history_file_test, a_history_too_large_to_hold_is_refused_with_a_word_and_left_as_it_is) {
  const std::int64_t largest = static_cast<std::int64_t>(largest_history);
  struct size_case {
    std::int64_t size;
    bool refused;
  };
  // The sizes sit on both sides of the bound and past 32 bits. 2 GiB turns negative in a signed
  // 32-bit length, and 40 GiB is a multiple of 4 GiB, so its low 32 bits are zero and a shortened
  // length would pass for an empty file.
  for (const size_case c : {size_case{largest, false}, size_case{largest + 1, true},
                            size_case{std::int64_t{2} << 30, true}, size_case{std::int64_t{40} << 30, true}}) {
    SCOPED_TRACE(c.size);
    headless_reset();
    write_bytes("Cannonix.Dat", "");
    // truncate lengthens the file without writing data, so file systems with sparse files need
    // almost no space even for 40 GiB.
    ASSERT_EQ(::truncate("Cannonix.Dat", c.size), 0);
    open_history();
    EXPECT_EQ(game.history_file != 0, !c.refused);
    // Integer division leaves out a partial record: 1048576 bytes hold 58254 records and 4 bytes
    // over.
    EXPECT_EQ(game.history_count, c.refused ? 0 : static_cast<int>(c.size / history_record_length));
    std::vector<history_record> read;
    EXPECT_EQ(begin_history_change(read, "the set was not recorded"), !c.refused);
    EXPECT_EQ(read.size(), c.refused ? 0u : static_cast<std::size_t>(c.size / history_record_length));
    close_history();
    EXPECT_EQ(static_cast<std::int64_t>(std::filesystem::file_size("Cannonix.Dat")), c.size);
    if (c.refused) {
      // One report comes from open_history and one from begin_history_change, which tries again
      // and is refused again.
      ASSERT_EQ(headless_problems().size(), 2u);
      EXPECT_EQ(headless_problems()[0],
                "Cannonix: cannot open the players' history: Cannonix.Dat: too large for a "
                "players' history (" +
                    std::to_string(c.size) + " bytes, at most 1048576): it is left as it is");
    } else {
      EXPECT_TRUE(headless_problems().empty());
    }
  }
}

TEST_F(history_file_test, a_file_of_the_players_named_temp_dat_is_left_alone) {
  for (const char* name : {"Temp.Dat", "TEMP.DAT", "temp.dat"}) {
    SCOPED_TRACE(name);
    write_history({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}});
    write_bytes(name, "the player's own");
    std::vector<history_record> read;
    ASSERT_TRUE(begin_history_change(read, "changing failed"));
    // Swapping the two records makes the commit write a really different file, while the player's
    // file beside it must keep its bytes in each spelling.
    ASSERT_TRUE(commit_history_change({read[1], read[0]}, "changing failed"));
    EXPECT_EQ(read_bytes(name), "the player's own");
    std::filesystem::remove(name);
  }
}

TEST_F(history_file_test, a_file_system_without_locks_is_named_once_and_the_sets_are_recorded) {
  write_history({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}});
  for (int set = 1; set <= 2; ++set) {
    SCOPED_TRACE(set);
    // The lock is the call after the history is opened and its length taken.
    file_faults_clear();
    open_history();
    // A trial open and close counts the calls that come before the lock. If opening makes 3 calls,
    // the fault is set on call 4, which is index 3 in the zero-based list checked below.
    const std::size_t opened = file_calls_made().size();
    close_history();
    file_faults_clear();
    file_fault_at(static_cast<int>(opened) + 1, ENOLCK);
    std::vector<history_record> read;
    ASSERT_TRUE(begin_history_change(read, "changing failed"));
    ASSERT_EQ(file_calls_made()[opened].rfind("flock ", 0), 0u) << file_calls_made()[opened];
    read[0].sets_played += 1;
    ASSERT_TRUE(commit_history_change(read, "changing failed"));
    EXPECT_EQ(history(), history_bytes({{"ANN", 1 + set, 1, 9, 9}, {"BOB", 2, 0, 8, 8}}));
    // The count is still 1 after the second set: the warning is not repeated, though the lock
    // fails each time and both sets are recorded.
    ASSERT_EQ(headless_problems().size(), 1u);
    EXPECT_EQ(headless_problems()[0],
              "Cannonix: Cannonix.Dat cannot be locked on this file system: two copies of the game ending sets here "
              "at the same time could lose one of them");
  }
}

}  // namespace
