/*
 * Checks the scoresheet screen from outside: a test writes a history file, queues keys or clicks,
 * runs the screen to its end and reads back text, colours, tones and game state. Input has to be
 * queued before the screen opens, because show_scoresheet returns only once it has been told to
 * finish. The rank at the top of the page lives in the game state and outlasts the screen, so the
 * table-driven tests set it before opening.
 */
#include "records/scoresheet.h"

#include <filesystem>
#include <tuple>

#include "platform/display.h"
#include "records_fixture.h"

namespace {

class scoresheet_test : public records_test {
 protected:
  // Records P1 .. Pn, each with its rank in its numbers.
  void write_ranked_history(int count) {
    std::vector<stored_record> records;
    // The name tells which record a row shows: rank 7 is "P7" with 7 sets played, none won, and 7
    // for both ratings.
    for (int n = 1; n <= count; ++n) records.push_back({"P" + std::to_string(n), n, 0, n, n});
    write_history(records);
  }

  void browse(const std::vector<std::string>& input) {
    headless_add_script(input);
    show_scoresheet();
  }
};

// The name fills exactly ten columns, so the numbers start 16 characters in (3 for the rank, 3
// blanks, 10 for the name), at column 31 of the screen.
std::string data_row(const std::string& rank, const std::string& name, const std::string& numbers) {
  std::string padded = name;
  padded.resize(10, ' ');
  return rank + "   " + padded + numbers;
}

const std::vector<stored_record> five_players = {
    {"ANN", 4, 1, 26, 40}, {"BOB", 3, 0, 20, 25}, {"CAROL", 2, 1, 19, 30}, {"DAVE", 1, 0, 10, 10}, {"EVE", 1, 0, 5, 5}};

TEST_F(scoresheet_test, shows_the_frame_headings_and_a_page_of_ranked_records) {
  write_history(five_players);
  game.player_name = {"", "ann", "Carol"};
  browse({"key F10"});

  EXPECT_EQ(screen_text(5, 32, 16), "   Scoresheet   ");
  EXPECT_EQ(cell_attribute(5, 32), 6 + 16 * 1);
  EXPECT_EQ(char_at(9, 13), 201);
  EXPECT_EQ(char_at(24, 67), 188);
  // The two separators enclose rows 13 to 21, which gives a page of nine records.
  for (int row : {12, 22}) {
    EXPECT_EQ(char_at(row, 13), 199);
    EXPECT_EQ(screen_text(row, 14, 53), std::string(53, static_cast<char>(196)));
    EXPECT_EQ(char_at(row, 67), 182);
  }
  EXPECT_EQ(screen_text(10, 17, 6), "Player");
  EXPECT_EQ(screen_text(10, 40, 4), "Sets");
  EXPECT_EQ(screen_text(10, 55, 6), "Rating");
  EXPECT_EQ(screen_text(11, 15, 10), "Rank  Name");
  EXPECT_EQ(screen_text(11, 35, 11), "Played  Won");
  EXPECT_EQ(screen_text(11, 50, 16), "Average  Highest");
  // Frame and separators in blue, column headings in brown, all on black.
  for (auto [row, column, attribute] : {std::tuple{9, 13, 1}, {24, 67, 1}, {12, 40, 1}, {22, 67, 1}, {10, 17, 6},
                                        {10, 55, 6}, {11, 15, 6}, {11, 65, 6}}) {
    EXPECT_EQ(cell_attribute(row, column), attribute) << row << " " << column;
  }

  EXPECT_EQ(screen_text(13, 15, 49), data_row("  1", "ANN", "       4      1       26       40"));
  EXPECT_EQ(screen_text(15, 15, 49), data_row("  3", "CAROL", "       2      1       19       30"));
  // The current players are yellow, whatever case they typed; the others cyan.
  EXPECT_EQ(cell_attribute(13, 15), 14);
  EXPECT_EQ(cell_attribute(14, 15), 3);
  EXPECT_EQ(cell_attribute(15, 40), 14);
  for (int row = 18; row <= 21; ++row) EXPECT_EQ(screen_text(row, 15, 50), std::string(50, ' ')) << row;

  EXPECT_EQ(screen_text(23, 15, 13), std::string(13, ' '));
  EXPECT_EQ(screen_text(23, 28, 18), "<Del> Erase Record");
  EXPECT_EQ(screen_text(23, 52, 14), "<F10> Finished");
  EXPECT_EQ(cell_attribute(23, 28), 4);
  EXPECT_EQ(cell_attribute(23, 33), 6);

  EXPECT_EQ(game.scoresheet_first_rank, 1);
  EXPECT_EQ(game.history_file, 0);
}

TEST_F(scoresheet_test, a_damaged_file_is_shown_as_it_is) {
  // Joined from pieces because a plain literal would end at the zero byte. 32767 is too wide for
  // its column and is printed with a leading "%", as BASIC's PRINT USING does; the four bytes of
  // "tail" are no whole record, so row 15 stays blank.
  const std::string odd_name = std::string("a") + '\0' + "\xFF" + "z";
  write_bytes("Cannonix.Dat", history_bytes({{odd_name, -1, 32767, -32768, 5}, {"BOB", 1, 1, 9, 9}}) + "tail");
  browse({"key Down", "key F10"});
  EXPECT_EQ(char_at(13, 21), 'a');
  EXPECT_EQ(char_at(13, 22), 0);
  EXPECT_EQ(char_at(13, 23), 255);
  EXPECT_EQ(screen_text(13, 35, 10), "  -1   %32");
  EXPECT_EQ(screen_text(14, 15, 9), "  2   BOB");
  EXPECT_EQ(screen_text(15, 15, 50), std::string(50, ' '));
}

TEST_F(scoresheet_test, the_key_help_offers_only_what_the_count_allows) {
  struct help_case {
    int count;
    std::string line;
  };
  const std::string arrows = {static_cast<char>(24), static_cast<char>(25)};
  for (const help_case& c : {
           help_case{2, std::string(37, ' ') + "<F10> Finished"},
           help_case{9, std::string(13, ' ') + "<Del> Erase Record      <F10> Finished"},
           help_case{10, arrows + " Browse    <Del> Erase Record      <F10> Finished"},
       }) {
    // Filling all 51 columns first shows that a shorter help line also blanks what stood there
    // before. Browsing is offered from 10 records, the first count that does not fit on one page.
    locate(23, 15);
    print_text(std::string(51, 'x'));
    game.history_count = c.count;
    show_scoresheet_keys();
    EXPECT_EQ(screen_text(23, 15, 51), c.line) << c.count;
  }
}

TEST_F(scoresheet_test, movement_keys_page_through_the_records_and_beep_at_the_ends) {
  struct paging_case {
    int count;
    std::vector<std::string> keys;
    int first_rank;
    int beeps;
  };
  // The last page starts at count - 8, so 20 records end at rank 12. A page key moves by eight,
  // keeping one record in view: PgDn goes 1, 9, then 12 instead of 17, and a third press only
  // beeps. With 10 records the second Down and the End both beep, as rank 2 is already the last
  // start.
  const paging_case cases[] = {
      {5, {"key Down", "key Up", "key PgDn", "key PgUp", "key Home", "key End", "key Space"}, 1, 7},
      {10, {"key Down", "key Down", "key End", "key Home", "key PgDn"}, 2, 2},
      {11, {"key PgDn"}, 3, 0},
      {20, {"key End"}, 12, 0},
      {20, {"key PgDn"}, 9, 0},
      {20, {"key PgDn", "key PgDn", "key PgDn"}, 12, 1},
      {20, {"key End", "key PgUp", "key PgUp", "key PgUp"}, 1, 1},
      {20, {"key End", "key Up", "key Space", "key Home", "key Down"}, 2, 0},
      // Keys without a meaning here change nothing.
      {20, {"key p", "key F1", "key Enter"}, 1, 0},
  };
  for (const paging_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.count << " records, " << c.keys.size() << " keys, last " << c.keys.back());
    headless_reset();
    game.sound_on = true;
    // From 0 the screen opens at rank 1, as the case with meaningless keys shows.
    game.scoresheet_first_rank = 0;
    write_ranked_history(c.count);
    std::vector<std::string> input = c.keys;
    input.push_back("key F10");
    browse(input);

    EXPECT_EQ(game.scoresheet_first_rank, c.first_rank);
    EXPECT_EQ(tones_of(400), c.beeps);
    EXPECT_EQ(screen_text(13, 15, 3), format_using("###", {c.first_rank}));
    // A short history ends before the page does: 5 records from rank 1 give min(9, 5) = 5, found
    // in row 17.
    int last_shown = std::min(c.first_rank + 8, c.count);
    std::string last_name = "P" + std::to_string(last_shown);
    last_name.resize(10, ' ');
    EXPECT_EQ(screen_text(13 + last_shown - c.first_rank, 21, 10), last_name);
  }
}

TEST_F(scoresheet_test, reopening_shows_the_page_where_it_was_left) {
  write_ranked_history(20);
  browse({"key End", "key F10"});
  // Spoils the rank on the screen, so that the " 12" below can only come from a new drawing.
  locate(13, 15);
  print_text("xxx");
  browse({"key F10"});
  EXPECT_EQ(screen_text(13, 15, 3), " 12");
}

TEST_F(scoresheet_test, clicks_on_the_key_help_act_as_the_key_under_the_pointer) {
  struct click_case {
    const char* what;
    int count;
    std::vector<std::string> input;
    int first_rank;
    int beeps;
    int failure_cues;
  };
  // Column 15 is the up arrow and 16 the down arrow; clicks on the words or blanks beside them
  // move down. The first case runs 4, 5, 6, 7, 6. The held button moves 4, 3, 2, 1 and then beeps
  // twice. With 10 records the click lands on "<Del>", so the script goes on to type a name that
  // is not on file, which gives the failure cue.
  const click_case cases[] = {
      {"arrows, words and blanks", 20, {"click 23 16", "click 23 40", "click 23 47", "click 23 15"}, 6, 0, 0},
      {"a held button repeats until the top", 20, {"hold 23 15 1 5"}, 1, 2, 0},
      // Up to 10 records the pointer stops at column 28, on "<Del>".
      {"left limit with 10 records", 10, {"click 23 15", "type zzz", "key Enter", "key x"}, 1, 0, 1},
      {"left limit with 11 records", 11, {"click 23 15"}, 1, 1, 0},
      // The pointer cannot pass column 56: a click far right is F10.
      {"right limit", 20, {"click 23 70"}, 4, 0, 0},
  };
  for (const click_case& c : cases) {
    SCOPED_TRACE(c.what);
    headless_reset();
    use_battle_screen();
    game.sound_on = true;
    // Rank 4 leaves room to move both ways among 20 records; with 10 or 11 the page starts at the
    // top.
    game.scoresheet_first_rank = c.count < 12 ? 1 : 4;
    write_ranked_history(c.count);
    std::vector<std::string> input = c.input;
    // Column 54 lies on "<F10>" and closes the screen. The right limit case has already closed it
    // with its own click.
    if (std::string(c.what) != "right limit") input.push_back("click 23 54");
    browse(input);

    EXPECT_EQ(game.scoresheet_first_rank, c.first_rank);
    EXPECT_EQ(tones_of(400), c.beeps);
    EXPECT_EQ(tones_of(150), c.failure_cues);
  }
}

}  // namespace
