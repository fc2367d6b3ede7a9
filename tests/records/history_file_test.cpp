#include <filesystem>

#include "platform/devices.h"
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
  std::string expected = "ANN       ";
  expected += std::string{3, 0, 1, 0, 25, 0, 40, 0};
  expected += "ELEVENCHAR" + std::string{'\xFF', '\xFF', '\xFF', '\x7F', 0, '\x80', 0, 0};
  EXPECT_EQ(bytes, expected);
  // Any bytes at all come back as they were: a change never alters a record it does not touch.
  std::string odd;
  for (int i = 0; i < 36; ++i) odd += static_cast<char>(i * 37 + 11);
  EXPECT_EQ(bytes_from_records(records_from_bytes(odd)), odd);

  write_bytes("Cannonix.Dat", bytes);
  open_history();
  EXPECT_EQ(game.history_count, 2);
  history_record record;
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
    EXPECT_TRUE(commit_history_change({read[2], read[0], read[3]}, "changing failed"));
    EXPECT_EQ(game.history_file, 0);
    EXPECT_EQ(history(), history_bytes({records[2], records[0], records[3]}));
    std::vector<std::string> names;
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
  ASSERT_TRUE(begin_history_change(read, "the set was not recorded"));
  EXPECT_FALSE(commit_history_change({read[1], read[0]}, "the set was not recorded"));
  EXPECT_EQ(history(), before);
  EXPECT_EQ(game.history_file, 0);
  ASSERT_EQ(headless_problems().size(), 1u);
  EXPECT_EQ(headless_problems()[0], "Cannonix: the set was not recorded: Cannonix.Dat is read-only");
}

TEST_F(history_file_test, a_history_that_cannot_be_opened_is_reported_and_left_alone) {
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
  EXPECT_EQ(headless_problems().size(), 2u);
}

}  // namespace
