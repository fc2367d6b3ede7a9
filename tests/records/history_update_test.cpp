/*
 * Checks what happens to the players' history when a set ends, from the arithmetic up to the
 * screen. ranking_score, sort_by_ranking and add_set_to_record are tested alone on plain values;
 * the other tests run update_histories, which takes names and ratings from entries 1 and 2 of
 * game.player_name and game.set_rating, rewrites Cannonix.Dat and then asks whether to show the
 * rankings. Answers have to be queued before that call, since it reads them while it runs. Results
 * are read from the file's bytes, the screen and the collected problems.
 */
#include "records/history_update.h"

#include <cstdint>
#include <filesystem>
#include <limits>

#include "platform/display.h"
#include "records_fixture.h"

namespace {

using history_update_test = records_test;

TEST(ranking_score, rounds_the_extended_precision_score_half_to_even) {
  struct score_case {
    int p, w, a, h;
    std::int32_t expected;
  };
  // The rows follow 0.1p + 0.2w + (a + 0.2h)(w + 1) / (p + 1). For 4, 1, 26, 40 that is 0.6 + 34 x
  // 2 / 5 = 14.2. An exact half goes to the even number, so 2.5 gives 2 and 3.5 gives 4.
  const score_case cases[] = {
      {1, 1, 40, 40, 48},  // 0.1 + 0.2 + 48 x 1 = 48.3
      {1, 0, 40, 40, 24},  // 0.1 + 0 + 48 x 0.5 = 24.1
      {4, 1, 26, 40, 14},  // 0.4 + 0.2 + 34 x 0.4 = 14.2
      {5, 5, 0, 5, 2},     // exactly 2.5
      {5, 5, 1, 5, 4},     // exactly 3.5
      // Scores a hair from a half, where 64-bit reals round the other way.
      {3, 2, 0, 72, 11},
      {3, 2, 0, 112, 18},
      {3, 2, 0, 172, 27},
      {0, 0, 0, 0, 0},
  };
  for (const score_case& c : cases) {
    EXPECT_EQ(ranking_score(c.p, c.w, c.a, c.h), c.expected) << c.p << " " << c.w << " " << c.a << " " << c.h;
  }
}

TEST(ranking_score, damaged_counts_that_divide_by_zero_rank_at_an_end) {
  // With p = -1 the divisor p + 1 is zero. A positive product over zero is infinite and ranks at
  // the top; with w = -1 it is zero over zero, not a number, which ranks at the bottom, as does
  // negative infinity.
  EXPECT_EQ(ranking_score(-1, 0, 10, 10), std::numeric_limits<std::int32_t>::max());
  EXPECT_EQ(ranking_score(-1, -1, 10, 10), std::numeric_limits<std::int32_t>::min());
  EXPECT_EQ(ranking_score(-1, 3, -10, -10), std::numeric_limits<std::int32_t>::min());
  // The largest values the fields can hold still give a finite score.
  EXPECT_GT(ranking_score(0, 32767, 32767, 32767), 1000000000);
}

// Gives the original record numbers, counted from 1, in their sorted order, so the tests can see
// how equal scores were moved.
std::vector<int> ranked_order(const std::vector<std::int32_t>& scores) {
  std::vector<ranked_record> records;
  for (std::size_t i = 0; i < scores.size(); ++i) records.push_back({scores[i], static_cast<int>(i) + 1});
  sort_by_ranking(records);
  std::vector<int> order;
  for (const ranked_record& r : records) order.push_back(r.record_number);
  return order;
}

TEST(sort_by_ranking, orders_by_falling_score_with_the_gap_sorts_order_of_ties) {
  EXPECT_EQ(ranked_order({}), std::vector<int>{});
  EXPECT_EQ(ranked_order({7}), std::vector<int>({1}));
  EXPECT_EQ(ranked_order({1, 2, 3, 4, 5}), std::vector<int>({5, 4, 3, 2, 1}));
  EXPECT_EQ(ranked_order({9, 9, 9}), std::vector<int>({1, 2, 3}));
  // The first pass moves record 3 over record 2 by the gap of 2: equal
  // scores do not keep their file order.
  EXPECT_EQ(ranked_order({1, 5, 5, 1}), std::vector<int>({3, 2, 1, 4}));
  EXPECT_EQ(ranked_order({10, 10, 20}), std::vector<int>({3, 1, 2}));
  // With a first gap of 3, record 4 changes places with 1 and record 6 with 3, giving 4 2 6 1 5 3.
  // That is already in falling order, so the pass with gap 1 moves nothing. A stable sort would
  // give 2 4 6 1 3 5 and change the players' order on file.
  EXPECT_EQ(ranked_order({3, 8, 3, 8, 3, 8}), std::vector<int>({4, 2, 6, 1, 5, 3}));
}

TEST(add_set_to_record, updates_counts_and_ratings_within_sixteen_bits) {
  struct update_case {
    const char* what;
    history_record before;
    int rating;
    bool won;
    history_record after;
  };
  // The new average is (average x played + rating) / (played + 1): (25 x 3 + 30) / 4 = 26.25 is
  // stored as 26. From -1 sets the divisor would be 0, so the average stays. From -2 sets, 32767 x
  // -2 / -1 = 65534 does not fit and is held at 32767.
  const update_case cases[] = {
      {"lost set", {"", 3, 1, 25, 40}, 30, false, {"", 4, 1, 26, 40}},
      {"won set with a new best", {"", 1, 1, 40, 40}, 50, true, {"", 2, 2, 45, 50}},
      {"counts stop at 32767", {"", 32767, 32767, 100, 200}, 300, true, {"", 32767, 32767, 100, 300}},
      {"a damaged count of -1 keeps the average", {"", -1, 0, 50, 50}, 30, true, {"", 0, 1, 50, 50}},
      {"a damaged average stops at 32767", {"", -2, 0, 32767, 0}, 0, false, {"", -1, 0, 32767, 0}},
  };
  for (const update_case& c : cases) {
    SCOPED_TRACE(c.what);
    history_record r = c.before;
    add_set_to_record(r, c.rating, c.won);
    EXPECT_EQ(r.sets_played, c.after.sets_played);
    EXPECT_EQ(r.sets_won, c.after.sets_won);
    EXPECT_EQ(r.rating_average, c.after.rating_average);
    EXPECT_EQ(r.rating_highest, c.after.rating_highest);
  }
}

// Plays the history update for the given players and answers "n".
void finish_set(const std::string& name_1, int rating_1, const std::string& name_2, int rating_2) {
  game.player_name[1] = name_1;
  game.player_name[2] = name_2;
  game.set_rating[1] = rating_1;
  game.set_rating[2] = rating_2;
  // The question comes at the end of update_histories, so its answer must already be waiting.
  headless_add_script_line("key n");
  update_histories();
}

TEST_F(history_update_test, the_first_set_writes_the_winner_first_without_ranking) {
  struct first_set_case {
    const char* what;
    int rating_1, rating_2;
    std::vector<stored_record> expected;
  };
  for (const first_set_case& c : {
           first_set_case{"player 1 wins", 40, 30, {{"ANN", 1, 1, 40, 40}, {"BOB", 1, 0, 30, 30}}},
           // Equal ratings credit the set to player 2.
           first_set_case{"a tie", 30, 30, {{"BOB", 1, 1, 30, 30}, {"ANN", 1, 0, 30, 30}}},
       }) {
    SCOPED_TRACE(c.what);
    // Each row needs a missing file: with the first row's records on file, the second would take
    // the path that updates and ranks.
    std::filesystem::remove("Cannonix.Dat");
    finish_set("Ann", c.rating_1, "bob", c.rating_2);
    EXPECT_EQ(history(), history_bytes(c.expected));
    EXPECT_EQ(game.history_file, 0);
    EXPECT_FALSE(std::filesystem::exists("Temp.Dat"));
  }
}

TEST_F(history_update_test, players_on_file_are_updated_newcomers_appended_and_all_reranked) {
  write_history({{"CAROL", 10, 5, 50, 60}, {"ANN", 3, 1, 25, 40}, {"DAVE", 2, 0, 10, 10}});
  // Eve is new, so her rating is both average and best: 0.1 + 0.2 + (45 + 9) x 2 / 2 = 54.3,
  // enough for first place.
  finish_set("Ann", 30, "eve", 45);
  // Scores: EVE 54, CAROL 36, ANN 14, DAVE 4; CAROL loses rank 1 without playing.
  EXPECT_EQ(
      history(),
      history_bytes({{"EVE", 1, 1, 45, 45}, {"CAROL", 10, 5, 50, 60}, {"ANN", 4, 1, 26, 40}, {"DAVE", 2, 0, 10, 10}}));
  EXPECT_FALSE(std::filesystem::exists("Temp.Dat"));
  EXPECT_EQ(game.history_file, 0);
  // Names are matched and stored in capitals, but the name in play keeps the spelling the player
  // gave.
  EXPECT_EQ(game.player_name[1], "Ann");
}

TEST_F(history_update_test, both_players_with_one_name_share_one_record) {
  write_history({{"ANN", 3, 1, 25, 40}, {"BOB", 1, 1, 10, 10}});
  finish_set("ann", 30, "ANN", 50);
  // Player 1's lost set first (4 played, average 26), then player 2's won one.
  EXPECT_EQ(history(), history_bytes({{"ANN", 5, 2, 30, 50}, {"BOB", 1, 1, 10, 10}}));
}

TEST_F(history_update_test, one_name_twice_in_a_new_file_gives_two_records_and_later_only_the_first_changes) {
  finish_set("ann", 30, "Ann", 40);
  EXPECT_EQ(history(), history_bytes({{"ANN", 1, 1, 40, 40}, {"ANN", 1, 0, 30, 30}}));
  finish_set("ann", 20, "Ann", 10);
  // Both sets go to the first ANN: the average falls from 40 to (40 + 20) / 2 = 30, then to (30 x
  // 2 + 10) / 3, stored as 23. The second ANN is never reached by name.
  EXPECT_EQ(history(), history_bytes({{"ANN", 3, 2, 23, 40}, {"ANN", 1, 0, 30, 30}}));
}

TEST_F(history_update_test, a_damaged_file_is_updated_and_ranked_without_harm) {
  write_bytes("Cannonix.Dat", history_bytes({{"ZED", -1, 0, 10, 10}, {"ANN", 3, 1, 25, 40}}) + "J");
  finish_set("ann", 30, "bob", 40);
  // ZED's score divides by zero sets and goes to the top; BOB replaces the stray byte.
  EXPECT_EQ(history(), history_bytes({{"ZED", -1, 0, 10, 10}, {"BOB", 1, 1, 40, 40}, {"ANN", 4, 1, 26, 40}}));
}

TEST_F(history_update_test, a_read_only_history_says_so_changes_nothing_and_still_offers_the_rankings) {
  write_history({{"CAROL", 10, 5, 50, 60}, {"ANN", 3, 1, 25, 40}});
  const std::string before = history();
  std::filesystem::permissions("Cannonix.Dat", std::filesystem::perms::owner_read);
  use_battle_screen();
  game.player_name = {"", "Ann", "eve"};
  game.set_rating = {0, 30, 45};
  // The first key answers the question and the second leaves the rankings.
  headless_add_script({"key y", "key F10"});
  update_histories();

  EXPECT_EQ(history(), before);
  ASSERT_EQ(headless_problems().size(), 1u);
  EXPECT_EQ(headless_problems()[0], "Cannonix: saving the players' history failed: Cannonix.Dat is read-only");
  // Carol leads because the unchanged file is shown; had the set been saved, Eve's 54 would stand
  // above Carol's 36.
  EXPECT_EQ(screen_text(13, 15, 31), std::string("  1   ") + "CAROL     " + "      10      5");
}

TEST_F(history_update_test, without_a_history_file_the_game_goes_on_without_the_question) {
  std::filesystem::create_directory("Cannonix.Dat");
  game.player_name = {"", "Ann", "Bob"};
  game.set_rating = {0, 20, 10};
  testing::internal::CaptureStderr();
  update_histories();  // no input supplied: asking would abort the test
  std::string message = testing::internal::GetCapturedStderr();
  EXPECT_NE(message.find("Cannonix.Dat"), std::string::npos) << message;
  EXPECT_EQ(headless_problems().size(), 1u);
  // The notice is still on the screen because no question was drawn over it.
  EXPECT_EQ(screen_text(20, 20, 41), "Updating Players' histories.  Stand by...");
}

TEST_F(history_update_test, the_rankings_question_takes_y_or_n_by_key_or_by_click_on_the_letter) {
  struct answer_case {
    const char* what;
    std::vector<std::string> input;
    bool shown;
  };
  // The question starts at column 18 and is 46 characters long, so y stands at column 61, the
  // slash at 62 and n at 63. A click on the slash is no answer and the wait goes on.
  for (const answer_case& c : {
           answer_case{"key n", {"key n"}, false},
           answer_case{"click on n", {"click 20 63"}, false},
           answer_case{"other keys and the slash wait, then Y",
                       {"key x", "key Enter", "click 20 62", "key Y", "key F10"},
                       true},
           // The pointer cannot leave "y/n": a click far left lands on the y.
           answer_case{"click left of the question", {"click 20 20", "key F10"}, true},
       }) {
    SCOPED_TRACE(c.what);
    std::filesystem::remove("Cannonix.Dat");
    use_battle_screen();
    // The rows share one game state, so a yes in an earlier row must not count for this one.
    game.rankings_shown = false;
    game.player_name = {"", "Ann", "Bob"};
    game.set_rating = {0, 20, 10};
    headless_add_script(c.input);
    update_histories();

    EXPECT_EQ(game.rankings_shown, c.shown);
    if (c.shown) {
      // No statistics box lies under the heading here (as after Esc in the
      // tenth round): it still reads whole.
      EXPECT_EQ(screen_text(8, 33, 15), "Game Scoresheet");
      EXPECT_EQ(cell_attribute(8, 33), 14);
      EXPECT_EQ(screen_text(13, 15, 31), std::string("  1   ") + "ANN       " + "       1      1");
    } else {
      EXPECT_EQ(screen_text(20, 18, 46), "Do you want to see the players' rankings?  y/n");
      // The letter to choose has a different attribute from the words of the question.
      EXPECT_EQ(cell_attribute(20, 61), 14);
      EXPECT_EQ(cell_attribute(20, 18), 12);
    }
  }
}

}  // namespace
