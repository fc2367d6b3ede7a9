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

TEST_F(history_file_test, records_are_eighteen_bytes_little_endian) {
  open_history();
  ASSERT_TRUE(write_history_record(1, {"ANN", 3, 1, 25, 40}));
  ASSERT_TRUE(write_history_record(2, {"ELEVENCHARS", -1, 32767, -32768, 0}));
  close_history();

  std::string expected = "ANN       ";
  expected += std::string{3, 0, 1, 0, 25, 0, 40, 0};
  expected += "ELEVENCHAR" + std::string{'\xFF', '\xFF', '\xFF', '\x7F', 0, '\x80', 0, 0};
  EXPECT_EQ(history(), expected);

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

TEST_F(history_file_test, an_incomplete_tail_is_not_a_record_and_is_overwritten_by_an_append) {
  write_bytes("Cannonix.Dat", history_bytes({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}}) + "X");
  open_history();
  EXPECT_EQ(game.history_count, 2);
  ASSERT_TRUE(write_history_record(3, {"CAROL", 1, 0, 7, 7}));
  close_history();
  EXPECT_EQ(history(), history_bytes({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}, {"CAROL", 1, 0, 7, 7}}));
}

TEST_F(history_file_test, a_rewrite_keeps_the_chosen_records_in_the_new_order) {
  const std::vector<stored_record> records = {
      {"A", 1, 0, 1, 1}, {"B", 2, 0, 2, 2}, {"C", 3, 0, 3, 3}, {"D", 4, 0, 4, 4}};
  struct rewrite_case {
    const char* what;
    std::string file;
    std::string leftover_scratch;
  };
  for (const rewrite_case& c : {
           rewrite_case{"plain", history_bytes(records), ""},
           rewrite_case{"leftover scratch file", history_bytes(records), std::string(100, 'Z')},
           rewrite_case{"incomplete tail", history_bytes(records) + "xyz", ""},
       }) {
    SCOPED_TRACE(c.what);
    write_bytes("Cannonix.Dat", c.file);
    if (!c.leftover_scratch.empty()) write_bytes("Temp.Dat", c.leftover_scratch);
    open_history();
    EXPECT_TRUE(rewrite_history({3, 1, 4}));
    EXPECT_EQ(game.history_file, 0);
    EXPECT_EQ(history(), history_bytes({records[2], records[0], records[3]}));
    EXPECT_FALSE(std::filesystem::exists("Temp.Dat"));
  }
}

TEST_F(history_file_test, a_rewrite_that_cannot_write_its_copy_leaves_the_history_as_it_was) {
  const std::string before = history_bytes({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}});
  write_bytes("Cannonix.Dat", before);
  std::filesystem::create_directory("Temp.Dat");
  open_history();

  testing::internal::CaptureStderr();
  EXPECT_FALSE(rewrite_history({2, 1}));
  std::string message = testing::internal::GetCapturedStderr();

  EXPECT_EQ(history(), before);
  EXPECT_EQ(game.history_file, 0);
  EXPECT_TRUE(std::filesystem::is_directory("Temp.Dat"));
  EXPECT_NE(message.find("Temp.Dat"), std::string::npos) << message;
  EXPECT_EQ(message.find('\n'), message.size() - 1) << message;
}

TEST_F(history_file_test, a_rename_that_fails_leaves_no_scratch_file_behind) {
  write_bytes("Cannonix.Dat", history_bytes({{"ANN", 1, 1, 9, 9}, {"BOB", 2, 0, 8, 8}}));
  open_history();
  // Something else takes the history's place while it is open: the rename
  // over a non-empty directory must fail.
  std::filesystem::remove("Cannonix.Dat");
  std::filesystem::create_directory("Cannonix.Dat");
  write_bytes("Cannonix.Dat/keep", "x");

  testing::internal::CaptureStderr();
  EXPECT_FALSE(rewrite_history({2, 1}));
  std::string message = testing::internal::GetCapturedStderr();

  EXPECT_FALSE(std::filesystem::exists("Temp.Dat"));
  EXPECT_EQ(read_bytes("Cannonix.Dat/keep"), "x");
  EXPECT_NE(message.find("Temp.Dat"), std::string::npos) << message;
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
  EXPECT_FALSE(write_history_record(1, {"ANN", 1, 1, 1, 1}));
  EXPECT_FALSE(rewrite_history({1}));
  EXPECT_TRUE(std::filesystem::is_directory("Cannonix.Dat"));
  EXPECT_FALSE(std::filesystem::exists("Temp.Dat"));
}

}  // namespace
