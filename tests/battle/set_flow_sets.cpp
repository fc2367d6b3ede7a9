/*
 * Plays sets of the game from scripted keys and clicks and checks how they end: ratings, history
 * file, the question about another set and the flag that ends the program. A test queues its input
 * first, then play_one_set() runs the set in one call, so the keys must stand in the order the
 * game asks for them. The checks afterwards read the global game state, the screen and the files
 * left behind.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "battle/set_flow.h"
#include "battle_screen_fixture.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

// Angle 10 and speed 100 put the shell into the ground a few units in front
// of the gun, whatever the scene: the opener loses every round with one shot
// and so opens every round. That makes a round a fixed list of keys.
std::vector<std::string> losing_shot() {
  // A round starts at angle 75, so 65 steps down give 10; Down then moves on to the speed.
  std::vector<std::string> keys(65, "key Left");
  keys.push_back("key Down");
  keys.insert(keys.end(), 200, "key Left");
  keys.push_back("key Enter");
  return keys;
}

void lose_rounds(int rounds, bool answer_another_round = true) {
  for (int i = 0; i < rounds; ++i) {
    add_script(losing_shot());
    // Left out by callers that answer n themselves or lose the tenth round, where the question is
    // not asked.
    if (answer_another_round) headless_add_script_line("key y");
  }
}

// What the game holds at each `state` command of the script: the test's
// own writer takes a copy instead of writing the dump.
std::vector<game_state_table> snapshots;

void take_snapshot(std::FILE*) { snapshots.push_back(game); }

bool screen_shows(const std::string& text) { return headless_text_dump().find(text) != std::string::npos; }

// Drawn from column 16, the text has its y at 16 + 46 = 62, the slash at 63 and the n at 64, the
// columns the clicks aim at.
const std::string play_again = "Do you wish to play another set of 10 games?  y/n";

class set_flow_fixture : public battle_screen_fixture {
 protected:
  bool play_one_set() {
    bool quit_program = false;
    play_set(quit_program);
    return quit_program;
  }

  // Holds only while the opener loses each round and opens the next: current_player is then the
  // loser, and 3 minus 1 or 2 gives the other player.
  int winner_of_every_round() const { return 3 - game.current_player; }

  scratch_directory directory_;
};

TEST_F(set_flow_fixture, stopping_in_the_first_round_ends_the_program_unrated) {
  for (bool by_esc : {true, false}) {
    SCOPED_TRACE(by_esc ? "Esc" : "n after the statistics");
    start_battle(true, 12);
    if (by_esc) {
      headless_add_script_line("key Esc");
    } else {
      lose_rounds(1, false);
      headless_add_script_line("key n");
    }
    EXPECT_TRUE(play_one_set());
    EXPECT_EQ(game.round_number, 1);
    EXPECT_FALSE(screen_shows("Final Rating"));
    EXPECT_FALSE(screen_shows("another set"));
    EXPECT_FALSE(fs::exists("Cannonix.Dat"));
  }
}

TEST_F(set_flow_fixture, esc_in_round_4_rates_4_rounds_without_a_history_update) {
  lose_rounds(3);
  // The y after the third loss has already opened round 4, so Esc stops that one; the last y
  // accepts another set.
  add_script({"key Esc", "key y"});
  EXPECT_FALSE(play_one_set());

  const int w = winner_of_every_round();
  EXPECT_EQ(game.round_number, 4);
  EXPECT_EQ(game.rounds_won[w], 3);
  EXPECT_EQ(game.rounds_won[3 - w], 0);
  EXPECT_EQ(game.set_rating[w], game.total_kills[w] / 3 + 21);
  // The round broken off counts as played here: 3 wins in 4 rounds make 75%.
  EXPECT_EQ(screen_text(16, w == 1 ? 8 : 50, 23), "Percent Games Won-  75%");
  EXPECT_EQ(screen_text(17, 34, 12), "Final Rating");
  EXPECT_FALSE(fs::exists("Cannonix.Dat"));
  EXPECT_EQ(screen_text(20, 16, static_cast<int>(play_again.size())), play_again);
  EXPECT_EQ(char_at(19, 14), 201);
  EXPECT_EQ(char_at(21, 66), 188);
  // The pointer rests on the "n".
  EXPECT_EQ(mouse_driver_x(), 64 * 8 - 1);
  // With cells of 8 by 16 pixels counted from 1, row 20 spans y 304 to 319, and x 511 is the last
  // pixel of column 64.
  EXPECT_EQ(mouse_driver_y(), 20 * 16 - 4);
}

TEST_F(set_flow_fixture, esc_in_round_10_updates_the_histories) {
  lose_rounds(9);
  // The first n declines the rankings, the second another set.
  add_script({"key Esc", "key n", "key n"});
  EXPECT_TRUE(play_one_set());
  EXPECT_EQ(game.round_number, 10);
  EXPECT_EQ(game.rounds_won[winner_of_every_round()], 9);
  ASSERT_TRUE(fs::exists("Cannonix.Dat"));
  EXPECT_EQ(fs::file_size("Cannonix.Dat"), 36u);
  EXPECT_EQ(screen_text(20, 16, static_cast<int>(play_again.size())), play_again);
}

TEST_F(set_flow_fixture, full_set_with_the_rankings_moves_the_prompt_down) {
  // No "Another round?" after the tenth round: the next key answers the
  // rankings question, F10 leaves the scoresheet.
  lose_rounds(9);
  lose_rounds(1, false);
  // The click on the slash answers nothing, so the prompt waits for the one on the n.
  add_script({"key y", "key F10", "click 22 63", "click 22 64"});
  EXPECT_TRUE(play_one_set());

  EXPECT_EQ(game.round_number, 10);
  EXPECT_EQ(game.rounds_won[winner_of_every_round()], 10);
  EXPECT_FALSE(game.rankings_shown);
  EXPECT_EQ(screen_text(22, 16, static_cast<int>(play_again.size())), play_again);
  EXPECT_EQ(char_at(21, 14), 201);
  EXPECT_EQ(char_at(23, 66), 188);
  EXPECT_EQ(fs::file_size("Cannonix.Dat"), 36u);
}

struct prompt_case {
  std::string name;
  std::vector<std::string> input;
  bool quit_program;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const prompt_case& c, std::ostream* out) { *out << c.name; }

class play_again_answers : public set_flow_fixture, public testing::WithParamInterface<prompt_case> {};

TEST_P(play_again_answers, only_y_and_n_answer) {
  lose_rounds(1);
  // Esc in round 1 would end the program without asking, so one finished round comes first.
  headless_add_script_line("key Esc");  // in round 2
  add_script(GetParam().input);
  EXPECT_EQ(play_one_set(), GetParam().quit_program);
  EXPECT_EQ(game.round_number, 2);
}

INSTANTIATE_TEST_SUITE_P(table, play_again_answers,
                         testing::Values(prompt_case{"click_on_y", {"click 20 62"}, false},
                                         prompt_case{"click_on_n", {"click 20 64"}, true},
                                         prompt_case{"slash_then_y", {"click 20 63", "click 20 62"}, false},
                                         prompt_case{"slash_then_n", {"click 20 63", "click 20 64"}, true},
                                         prompt_case{"key_capital_y", {"key Y"}, false},
                                         prompt_case{"click_right_of_n", {"click 20 75"}, true},
                                         prompt_case{"other_keys_then_n", {"key Enter", "key Esc", "key n"}, true}),
                         [](const testing::TestParamInfo<prompt_case>& info) { return info.param.name; });

TEST_F(set_flow_fixture, f2_replays_the_round_with_the_same_opener) {
  snapshots.clear();
  headless_set_state_writer(take_snapshot);
  lose_rounds(2);
  // Right moves the angle from 75 to 76, so the second snapshot can show that F2 put it back.
  add_script({"key Right", "state before", "key F2", "state after", "key Esc", "key n"});
  EXPECT_TRUE(play_one_set());
  // Done before the first ASSERT, which on failure would leave the test with take_snapshot still
  // installed.
  headless_set_state_writer(nullptr);

  ASSERT_EQ(snapshots.size(), 2u);
  const game_state_table& a = snapshots[0];
  const game_state_table& b = snapshots[1];
  const int opener = a.current_player;
  EXPECT_EQ(a.angle[opener], 76);
  EXPECT_EQ(a.round_number, 3);
  EXPECT_EQ(b.round_number, 3);
  EXPECT_EQ(b.current_player, opener);
  EXPECT_EQ(b.angle[opener], 75);
  EXPECT_FALSE(b.reset_scene_requested);
  EXPECT_FALSE(b.round_over);
  EXPECT_NE(a.terrain, b.terrain);
  EXPECT_EQ(b.moon_shadow_offset, a.moon_shadow_offset);
  EXPECT_EQ(game.round_number, 3);
  EXPECT_EQ(screen_text(5, 16, 2), " 3");
}

TEST_F(set_flow_fixture, set_number_counts_the_sets_of_the_run) {
  for (int set = 1; set <= 3; ++set) {
    headless_add_script_line("key Esc");
    // The quit flag is ignored: the next call goes on with the same game state, so the set number
    // climbs.
    play_one_set();
    EXPECT_EQ(game.set_number, set);
    EXPECT_EQ(screen_text(5, 7, 2), " " + std::to_string(set));
  }
}

}  // namespace
