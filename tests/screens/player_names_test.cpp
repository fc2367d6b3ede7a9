/*
 * Plays the name-entry screen from scripted keys and checks what it leaves on the text screen, in
 * the game state and in the history file. A test queues its whole input before the call, because
 * running out of script aborts the program. The base fixture starts in an empty directory, so no
 * history exists unless a test writes one. The second fixture writes two records and queues both
 * names, so its tests add only the answer to the scoresheet question.
 */
#include "screens/player_names.h"

#include "core/game_state.h"
#include "screens_fixture.h"
#include "support/history_bytes.h"

namespace {

const char* const history_name = "Cannonix.Dat";

class player_names_test : public screens_test {};

TEST_F(player_names_test, draws_the_screen_and_both_name_boxes) {
  script({"type Alice", "key Enter", "type Bob", "key Enter"});
  enter_player_names();

  // 1 + 12 + 1 = 14 cells, so from column 13 it ends at 26, the column of the corner checked on
  // row 18.
  const std::string divider = chars(204) + chars(205, 12) + chars(185);
  // The typed names are padded to ten characters, so the colours of the field's full width are
  // checked, not just those of the letters.
  const cell_text cells[] = {
      {1, 1, chars(176), 13, 0},
      {3, 31, chars(201), 3, 1},
      {4, 36, "Cannonix", 14, 1},
      {5, 33, "Players' Names", 6, 1},
      {7, 32, chars(176), 8, 0},
      {10, 21, "Type the names below and press ", 12, 0},
      {10, 52, " Enter ", 1, 3},
      {22, 52, " Esc ", 1, 3},
      {22, 57, " to quit the program", 6, 0},
      {24, 51, chars(176), 8, 0},
      {14, 13, chars(201), 1, 0},
      {18, 26, chars(188), 1, 0},
      {16, 13, divider, 1, 0},
      {15, 15, "Player One", 6, 0},
      {17, 15, "Alice     ", 0, 3},
      {19, 14, chars(176), 8, 0},
      {14, 53, chars(201), 1, 0},
      {16, 53, divider, 1, 0},
      {15, 55, "Player Two", 6, 0},
      {17, 55, "Bob       ", 0, 3},
  };
  for (const cell_text& c : cells) EXPECT_TRUE(shows(c.row, c.column, c.text, c.fg, c.bg));
}

TEST_F(player_names_test, blank_entries_are_refused_and_names_are_trimmed_keeping_their_case) {
  // Both refusals must leave player one's field waiting: if either were accepted, Bob would land
  // in the wrong slot.
  script({"key Enter",                                          // nothing typed
          "key Space", "key Space", "key Enter",                // only blanks
          "key Space", "type Bob", "key Space", "key Enter",    // accepted as Bob
          "type bob", "key Enter"});
  enter_player_names();
  EXPECT_EQ(game.player_name[1], "Bob");
  EXPECT_EQ(game.player_name[2], "bob");
}

TEST_F(player_names_test, both_players_may_take_the_same_name) {
  script({"type Ann", "key Enter", "type Ann", "key Enter"});
  enter_player_names();
  EXPECT_EQ(game.player_name[1], "Ann");
  EXPECT_EQ(game.player_name[2], "Ann");
}

TEST_F(player_names_test, esc_in_either_field_ends_the_program) {
  script({"type Ann", "key Esc"});
  EXPECT_EXIT(enter_player_names(), testing::ExitedWithCode(0), "");

  // EXPECT_EXIT runs the call in a child process, so this process still holds the first script
  // unread. Without the reset its Esc would end the second case in the first field.
  headless_reset();
  start_fresh();
  script({"type Ann", "key Enter", "type Bo", "key Esc"});
  EXPECT_EXIT(enter_player_names(), testing::ExitedWithCode(0), "");
}

TEST_F(player_names_test, an_empty_history_is_not_offered_and_not_left_behind_unless_read_only) {
  enum class start { no_file, empty_file, read_only_empty_file };
  // The cases share one directory, and the read-only one comes last because its file stays behind.
  for (start s : {start::no_file, start::empty_file, start::read_only_empty_file}) {
    SCOPED_TRACE(static_cast<int>(s));
    if (s != start::no_file) write_bytes(history_name, "");
    if (s == start::read_only_empty_file)
      std::filesystem::permissions(history_name, std::filesystem::perms::owner_read);
    // No answer to the scoresheet question is queued, so asking it would exhaust the script and
    // abort.
    script({"type Ann", "key Enter", "type Bob", "key Enter"});
    enter_player_names();
    EXPECT_EQ(exists(history_name), s == start::read_only_empty_file);
    EXPECT_EQ(game.history_file, 0);
  }
}

class player_names_with_history_test : public player_names_test {
 protected:
  // The base SetUp resets the host, so the names are queued after it.
  void SetUp() override {
    player_names_test::SetUp();
    records_ = history_bytes({{"ZED", 3, 1, 25, 40}, {"ANN", 1, 0, 10, 10}});
    write_bytes(history_name, records_);
    script({"type Ann", "key Enter", "type Bob", "key Enter"});
  }
  std::string records_;
};

TEST_F(player_names_with_history_test, n_goes_on_without_the_scoresheet_and_other_keys_are_ignored) {
  script({"key x", "key Enter", "key F10", "key n"});
  enter_player_names();
  EXPECT_TRUE(shows(11, 19, "Would you like to see the scoresheet?  ", 12, 0));
  EXPECT_TRUE(shows(11, 58, "y/n", 14, 0));
  EXPECT_TRUE(shows(10, 17, chars(201), 8, 0));
  EXPECT_EQ(game.history_file, 0);
  EXPECT_EQ(read_bytes(history_name), records_);
}

TEST_F(player_names_with_history_test, y_in_either_case_shows_the_scoresheet_on_a_cleared_background) {
  for (const char* key : {"key y", "key Y"}) {
    SCOPED_TRACE(key);
    // SetUp runs once per test, not per key, so the second pass resets and queues the names again;
    // the history file is the one the first pass left.
    if (std::string(key) == "key Y") {
      headless_reset();
      start_fresh();
      script({"type Ann", "key Enter", "type Bob", "key Enter"});
    }
    script({key, "key F10"});
    enter_player_names();
    EXPECT_EQ(text_at(5, 32, 16), "   Scoresheet   ");
    EXPECT_EQ(text_at(13, 21, 3), "ZED");
    EXPECT_EQ(text_at(14, 21, 3), "ANN");
    // The rows outside the scoresheet's frame show only the background again.
    for (int row : {9, 10, 21, 22, 23, 24}) {
      // Columns 1 to 12 here and 68 to 80 below.
      EXPECT_TRUE(shows(row, 1, chars(176, 12), 13, 0)) << "row " << row;
      EXPECT_TRUE(shows(row, 68, chars(176, 13), 13, 0)) << "row " << row;
    }
    EXPECT_EQ(game.history_file, 0);
  }
}

TEST_F(player_names_with_history_test, a_read_only_history_is_offered_and_shown) {
  std::filesystem::permissions(history_name, std::filesystem::perms::owner_read);
  script({"key y", "key F10"});
  enter_player_names();
  EXPECT_EQ(text_at(13, 21, 3), "ZED");
  EXPECT_EQ(text_at(14, 21, 3), "ANN");
  EXPECT_EQ(read_bytes(history_name), records_);
}

TEST_F(player_names_with_history_test, esc_at_the_question_ends_the_program) {
  // SetUp's names are consumed first, so this Esc reaches the question rather than a name field.
  script({"key Esc"});
  EXPECT_EXIT(enter_player_names(), testing::ExitedWithCode(0), "");
}

}  // namespace
