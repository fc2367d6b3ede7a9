/*
 * Checks the statistics shown after a round, the final rating at the end of a set, and the
 * arithmetic behind both. The fixture puts the game in round 3 with player 2 as the round's
 * winner. Tests queue keys or clicks first, because show_round_statistics reads its answer before
 * it returns, and then inspect characters, colours, tones and the game state. Rows and columns
 * count from 1, and the per-player arrays use indexes 1 and 2, with index 0 as filler.
 */
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "battle/statistics.h"
#include "battle_screen_fixture.h"
#include "core/game_constants.h"

namespace {

// Fractions are dropped: 412 kills and 7 rounds give 137.33 + 49, stored as 186, and 2 kills give
// 0.67, stored as 0.
TEST(set_rating, a_third_of_the_kills_plus_7_a_round_won) {
  EXPECT_EQ(rating_for_set(412, 7), 186);
  EXPECT_EQ(rating_for_set(2, 0), 0);
  EXPECT_EQ(rating_for_set(0, 10), 70);
}

// An exact half goes to the even neighbour, so 12.5 becomes 12 but 37.5 becomes 38. Zero rounds
// played must yield 0 instead of a division by zero.
TEST(percent_of_rounds_won, rounds_halves_to_even) {
  EXPECT_EQ(percent_of_rounds_won(7, 10), 70);
  EXPECT_EQ(percent_of_rounds_won(1, 8), 12);   // 12.5
  EXPECT_EQ(percent_of_rounds_won(3, 8), 38);   // 37.5
  EXPECT_EQ(percent_of_rounds_won(2, 3), 67);
  EXPECT_EQ(percent_of_rounds_won(0, 0), 0);
  EXPECT_EQ(percent_of_rounds_won(0, 7), 0);
}

class statistics_fixture : public battle_screen_fixture {
 protected:
  void SetUp() override {
    battle_screen_fixture::SetUp();
    game.round_number = 3;
    // The winner's new win is not yet in rounds_won below. show_round_statistics adds it, which is
    // why the test expects {1, 1} to become 1 and 2.
    game.round_winner = 2;
    game.round_kills = {0, 17, 101};
    game.total_kills = {0, 45, 230};
    game.rounds_won = {0, 1, 1};
  }
};

TEST_F(statistics_fixture, round_statistics_screen) {
  // The clock has to be set before the screen is drawn. The date shows a two-digit year, and the
  // 30 seconds do not appear in "14:07".
  headless_set_start_clock(1991, 3, 15, 14, 7, 30);
  headless_add_script_line("key y");
  show_round_statistics();

  EXPECT_EQ(game.rounds_won[1], 1);
  EXPECT_EQ(game.rounds_won[2], 2);
  EXPECT_FALSE(game.quit_set);

  // Codes 201 and 188 are the top left and bottom right corners of a double-line frame, so these
  // two checks pin its whole extent.
  EXPECT_EQ(char_at(7, 4), 201);
  EXPECT_EQ(char_at(15, 77), 188);
  EXPECT_EQ(screen_text(8, 6, 13), "Date 03-15-91");
  EXPECT_EQ(foreground_at(8, 6), 6);
  // "Date " takes five columns, so the value starts at 6 + 5 = 11 and has its own colour. The time
  // works the same way from column 66 to 71.
  EXPECT_EQ(foreground_at(8, 11), 3);
  EXPECT_EQ(screen_text(8, 66, 10), "Time 14:07");
  EXPECT_EQ(foreground_at(8, 71), 3);
  EXPECT_EQ(screen_text(8, 33, 15), "Game Statistics");
  EXPECT_EQ(foreground_at(8, 33), 14);
  EXPECT_EQ(screen_text(11, 33, 14), "Round  3 of 10");
  EXPECT_EQ(char_at(10, 30), 201);
  EXPECT_EQ(char_at(12, 49), 188);

  // Each line is a 16-character label plus a count right-aligned in five columns. The last digit
  // therefore lands in column 6 + 20 = 26 for player 1 and 55 + 20 = 75 for player 2.
  EXPECT_EQ(screen_text(10, 6, 21), "Kills this game-   17");
  EXPECT_EQ(screen_text(11, 6, 21), "    Total Kills-   45");
  EXPECT_EQ(screen_text(12, 6, 21), "Total Games won-    1");
  EXPECT_EQ(screen_text(10, 55, 21), "Kills this game-  101");
  EXPECT_EQ(screen_text(11, 55, 21), "    Total Kills-  230");
  EXPECT_EQ(screen_text(12, 55, 21), "Total Games won-    2");
  EXPECT_EQ(foreground_at(10, 6), 6);
  EXPECT_EQ(foreground_at(10, 26), 4);
  EXPECT_EQ(foreground_at(12, 75), 5);

  const std::string credit = "Cannonix v1.2  " + std::string(date_line);
  EXPECT_EQ(screen_text(14, 6, static_cast<int>(credit.size())), credit);
  EXPECT_EQ(screen_text(14, 32, 18), "Another round? y/n");
  // The closing text starts 27 columns after the end of the credit, so its column is computed from
  // the credit's length and moves with date_line.
  const int author_column = 6 + static_cast<int>(credit.size()) + 27;
  EXPECT_EQ(screen_text(14, author_column, 18), "by Marek Tollivane");
  // The question stands apart from the credit line.
  EXPECT_EQ(char_at(14, 31), ' ');
  EXPECT_EQ(foreground_at(14, 32), 12);
  // "Another round? " is 15 characters long, which puts the y at 32 + 15 = 47, the slash at 48 and
  // the n at 49. The click cases below rely on these columns.
  EXPECT_EQ(foreground_at(14, 47), 14);
  EXPECT_EQ(foreground_at(14, author_column), 8);
  EXPECT_EQ(tone_frequencies(), (std::vector<double>{1000, 2000, 3000}));
}

struct answer_case {
  std::string name;
  // Script lines are taken in order, and the last one must be an accepted answer or the question
  // stays open.
  std::vector<std::string> input;
  bool quit_set;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const answer_case& c, std::ostream* out) { *out << c.name; }

class another_round_answers : public statistics_fixture, public testing::WithParamInterface<answer_case> {};

// An n raises quit_set, while a y leaves it clear so that play can go on.
TEST_P(another_round_answers, only_y_and_n_answer) {
  add_script(GetParam().input);
  show_round_statistics();
  EXPECT_EQ(game.quit_set, GetParam().quit_set);
}

INSTANTIATE_TEST_SUITE_P(
    table, another_round_answers,
    testing::Values(answer_case{"key_y", {"key y"}, false}, answer_case{"key_capital_y", {"key Y"}, false},
                    answer_case{"key_n", {"key n"}, true}, answer_case{"key_capital_n", {"key N"}, true},
                    answer_case{"click_on_y", {"click 14 47"}, false}, answer_case{"click_on_n", {"click 14 49"}, true},
                    // The pointer cannot leave "y/n": a click beyond it lands on the nearest letter.
                    answer_case{"click_right_of_n", {"click 14 60"}, true},
                    answer_case{"click_left_of_y", {"click 14 20"}, false},
                    // Each of these leaves the question open for the answer that follows.
                    answer_case{"others_are_ignored_then_n", {"key x", "key Enter", "click 14 48", "key n"}, true},
                    answer_case{"others_are_ignored_then_y", {"key Esc", "click 14 48", "click 14 47"}, false}),
    [](const testing::TestParamInfo<answer_case>& info) { return info.param.name; });

// With round 10 of 10 done there is nothing to ask: the question's 18 columns stay blank, no cue
// sounds and quit_set stays clear.
TEST_F(statistics_fixture, after_the_tenth_round_there_is_no_question) {
  game.round_number = 10;
  show_round_statistics();  // would run out of input if it waited
  EXPECT_EQ(screen_text(11, 33, 14), "Round 10 of 10");
  EXPECT_EQ(screen_text(14, 32, 18), std::string(18, ' '));
  EXPECT_FALSE(game.quit_set);
  EXPECT_TRUE(headless_tones().empty());
}

TEST_F(statistics_fixture, after_the_tenth_round_the_final_rating_covers_the_whole_credit_line) {
  game.round_number = 10;
  // The order matters, since the final rating is drawn over the statistics screen and has to blank
  // what remains of the credit line beside its own frame.
  show_round_statistics();
  show_final_rating();
  // Between the final rating's frame (column 75) and the statistics frame (77).
  EXPECT_EQ(char_at(14, 76), ' ');
  EXPECT_EQ(char_at(14, 77), 186);
}

struct rating_case {
  int round_number;
  int rounds_won, total_kills;
  // Expected text with its padding: four characters for the percentage, three for the other two
  // figures.
  std::string percent, kill_rate, rating;
};

// The third case has 25 kills in 2 rounds: the rate of 12.5 is shown as 13, although a percentage
// of 12.5 is shown as 12 in the second case. Its rating is 25 / 3 = 8.33, cut to 8. The fourth
// gives 333.33 + 28, cut to 361.
TEST_F(statistics_fixture, final_rating_figures) {
  for (const rating_case& r : std::vector<rating_case>{{10, 7, 412, " 70%", " 41", "186"},
                                                        {8, 1, 0, " 12%", "  0", "  7"},
                                                        {2, 0, 25, "  0%", " 13", "  8"},
                                                        {4, 4, 1000, "100%", "250", "361"}}) {
    SCOPED_TRACE(r.round_number);
    game.round_number = r.round_number;
    game.rounds_won = {0, r.rounds_won, 0};
    // Player 2 keeps 3 kills and no wins throughout, so the right-hand figures are always 0% and a
    // rating of 3 / 3 = 1.
    game.total_kills = {0, r.total_kills, 3};
    show_final_rating();

    EXPECT_EQ(screen_text(16, 8, 23), "Percent Games Won- " + r.percent);
    EXPECT_EQ(screen_text(17, 8, 22), "Average Kill Rate- " + r.kill_rate);
    EXPECT_EQ(screen_text(18, 8, 22), "   Overall Rating- " + r.rating);
    EXPECT_EQ(screen_text(16, 50, 23), "Percent Games Won-   0%");
    EXPECT_EQ(screen_text(18, 50, 22), "   Overall Rating-   1");
    // The rating is stored as well as drawn. std::stoi skips the padding in front of the number.
    EXPECT_EQ(game.set_rating[1], std::stoi(r.rating));
    EXPECT_EQ(game.set_rating[2], 1);
  }
  // Colours and frames do not depend on the figures, so they are checked once, on the screen the
  // last case left behind.
  EXPECT_EQ(foreground_at(16, 8), 6);
  EXPECT_EQ(foreground_at(16, 29), 4);
  EXPECT_EQ(foreground_at(17, 71), 5);
  EXPECT_EQ(foreground_at(18, 29), 14);
  EXPECT_EQ(screen_text(17, 34, 12), "Final Rating");
  EXPECT_EQ(char_at(13, 6), 201);
  EXPECT_EQ(char_at(20, 75), 188);
  EXPECT_EQ(char_at(16, 32), 201);
  EXPECT_EQ(char_at(18, 47), 188);
}

// With zero rounds there is no average to show, so the screen must stay as it was, yet both
// ratings are still stored: 10 / 3 + 14 and 31 / 3 + 7 both come to 17 once the fraction is cut.
TEST_F(statistics_fixture, final_rating_without_rounds_draws_nothing_but_rates) {
  game.round_number = 0;
  game.rounds_won = {0, 2, 1};
  game.total_kills = {0, 10, 31};
  const std::string before = headless_text_dump();
  show_final_rating();
  EXPECT_EQ(headless_text_dump(), before);
  EXPECT_EQ(game.set_rating[1], 17);
  EXPECT_EQ(game.set_rating[2], 17);
}

}  // namespace
