/*
 * Plays single turns through play_turn with scripted keys and clicks, and checks what each input
 * does to the gun, the game speed, the screen and the course of the round. The fixture gives both
 * players the same aim and men on level ground. A turn goes on reading input until something ends
 * it: a shot, F2, Esc or a player with no men. Every script must therefore finish with such an
 * input, and since Esc sets quit_set, tests that play several turns on one battle clear that flag
 * in between.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

#include "battle/turn.h"
#include "battle_screen_fixture.h"

namespace {

class turn_fixture : public battle_screen_fixture {
 protected:
  void SetUp() override {
    battle_screen_fixture::SetUp();
    game.current_player = 1;
    for (int p = 1; p <= 2; ++p) {
      game.angle[p] = 75;
      game.speed[p] = 300;
      game.men_left[p] = 100;
    }
    // A flat field, so that a shot fired here lands somewhere harmless.
    for (int x = 1; x <= 1000; ++x) game.terrain[x] = 200;
    // Both guns stand at the height of the flat terrain, 200, and 800 columns apart.
    game.gun_x = {0, 100, 900};
    game.gun_y = {0, 200, 200};
    game.wind = 1;
  }

  // Counts only 400 Hz tones, the pitch of the beep cue, so the rising cue at the start of a turn
  // (1000, 2000 and 3000 Hz) does not add to the result.
  int beeps() const {
    std::vector<double> f = tone_frequencies();
    return static_cast<int>(std::count(f.begin(), f.end(), 400.0));
  }
};

struct aiming_case {
  std::string name;
  int player;
  int angle, speed, game_speed;  // at the start
  std::vector<std::string> input;  // before the Esc that ends the turn
  // Values expected after the Esc. want_beeps counts the refused steps of angle or speed, as
  // running into a game speed limit makes no sound.
  int want_angle, want_speed, want_game_speed, want_beeps;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const aiming_case& c, std::ostream* out) { *out << c.name; }

class turn_aiming : public turn_fixture, public testing::WithParamInterface<aiming_case> {};

// Both guns start from the fixture's 75 and 300 and only the current player's is overwritten, so a
// change to the wrong gun shows up in the last checks.
TEST_P(turn_aiming, keys_and_clicks_change_the_values) {
  const aiming_case& c = GetParam();
  game.current_player = c.player;
  game.angle[c.player] = c.angle;
  game.speed[c.player] = c.speed;
  game.game_speed = c.game_speed;
  add_script(c.input);
  headless_add_script_line("key Esc");

  play_turn();

  EXPECT_TRUE(game.quit_set);
  EXPECT_FALSE(game.reset_scene_requested);
  EXPECT_EQ(game.angle[c.player], c.want_angle);
  EXPECT_EQ(game.speed[c.player], c.want_speed);
  EXPECT_EQ(game.game_speed, c.want_game_speed);
  EXPECT_EQ(beeps(), c.want_beeps);
  // The other player's gun is never touched.
  EXPECT_EQ(game.angle[3 - c.player], 75);
  EXPECT_EQ(game.speed[3 - c.player], 300);
  EXPECT_EQ(game.men_left[c.player], 100);
}

// A click on the row not being adjusted only selects it. In click_on_the_other_row_only_selects_it
// the first click selects the speed, the next raises it to 301, two at column 12 lower it to 299,
// then "click 1 13" selects the angle and "click 1 12" lowers it to 74. In speed_stops_at_100 both
// Left keys are refused, hence two beeps. "hold 1 16 1 5" reports button 1 five times, taking the
// angle from 75 to 80. The mixed game speed inputs cancel out to 50.
INSTANTIATE_TEST_SUITE_P(
    table, turn_aiming,
    testing::Values(
        aiming_case{"arrows_change_the_angle_first", 1, 75, 300, 50, {"key Right", "key Right", "key Left"}, 76, 300, 50, 0},
        aiming_case{"down_selects_the_speed", 1, 75, 300, 50, {"key Down", "key Right", "key Right"}, 75, 302, 50, 0},
        aiming_case{"up_and_down_toggle", 2, 75, 300, 50, {"key Down", "key Up", "key Left", "key Up", "key Left"}, 74, 299, 50, 0},
        aiming_case{"angle_stops_at_150", 1, 149, 300, 50, {"key Right", "key Right"}, 150, 300, 50, 1},
        aiming_case{"angle_stops_at_10", 2, 10, 300, 50, {"key Left"}, 10, 300, 50, 1},
        aiming_case{"speed_stops_at_999", 1, 75, 999, 50, {"key Up", "key Right"}, 75, 999, 50, 1},
        aiming_case{"speed_stops_at_100", 1, 75, 100, 50, {"key Down", "key Left", "key Left"}, 75, 100, 50, 2},
        aiming_case{"clicks_beside_player_1s_angle", 1, 75, 300, 50,
                    {"click 1 16", "click 1 17", "click 1 11", "click 1 17"}, 77, 300, 50, 0},
        aiming_case{"click_on_the_selected_figure_does_nothing", 1, 75, 300, 50,
                    {"click 1 13", "click 1 14", "click 1 15", "click 1 18", "click 1 10"}, 75, 300, 50, 0},
        aiming_case{"click_on_the_other_row_only_selects_it", 1, 75, 300, 50,
                    {"click 2 17", "click 2 17", "click 2 12", "click 2 12", "click 1 13", "click 1 12"}, 74, 299, 50, 0},
        aiming_case{"player_2s_hot_spots", 2, 75, 300, 50,
                    {"click 1 79", "click 1 75", "click 1 74", "click 1 17", "click 2 78", "click 2 79"}, 74, 301, 50, 0},
        aiming_case{"held_button_repeats", 1, 75, 300, 50, {"hold 1 16 1 5"}, 80, 300, 50, 0},
        aiming_case{"clicks_and_keys_move_the_game_speed", 1, 75, 300, 50,
                    {"click 4 19", "click 4 21", "click 4 61", "click 4 59", "click 4 60", "key +", "key -", "key -", "click 4 22"},
                    75, 300, 50, 0},
        aiming_case{"game_speed_stops_at_99_without_a_beep", 1, 75, 300, 99, {"key +", "click 4 61"}, 75, 300, 99, 0},
        aiming_case{"game_speed_stops_at_1_without_a_beep", 1, 75, 300, 1, {"key -", "click 4 20"}, 75, 300, 1, 0},
        aiming_case{"other_keys_and_clicks_do_nothing", 1, 75, 300, 50,
                    {"key a", "key Home", "click 3 32", "click 3 47", "click 5 49", "click 6 68", "click 10 40"}, 75, 300, 50, 0}),
    [](const testing::TestParamInfo<aiming_case>& info) { return info.param.name; });

struct ending_case {
  std::string name;
  std::string input;
  bool reset_scene, quit;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const ending_case& c, std::ostream* out) { *out << c.name; }

class turn_endings : public turn_fixture, public testing::WithParamInterface<ending_case> {};

// Full men and an unchanged current_player show that no shot was fired and the turn was not passed
// on. F2 and Esc differ only in the flag they raise.
TEST_P(turn_endings, f2_and_esc_end_the_turn_without_a_shot) {
  const ending_case& c = GetParam();
  headless_add_script_line(c.input);
  play_turn();
  EXPECT_EQ(game.reset_scene_requested, c.reset_scene);
  EXPECT_EQ(game.quit_set, c.quit);
  EXPECT_EQ(game.men_left[1], 100);
  EXPECT_EQ(game.current_player, 1);
  EXPECT_FALSE(game.round_over);
}

// F2 has scan code 60, which is also the character code of "<", so the two cannot be told apart
// once a key is reduced to one number. The on-screen labels answer on both of their rows, 5 and 6.
INSTANTIATE_TEST_SUITE_P(table, turn_endings,
                         testing::Values(ending_case{"f2_key", "key F2", true, false},
                                         ending_case{"less_than_sign_reads_as_f2", "key <", true, false},
                                         ending_case{"f2_label_row_5", "click 5 50", true, false},
                                         ending_case{"f2_label_row_6", "click 6 53", true, false},
                                         ending_case{"esc_key", "key Esc", false, true},
                                         ending_case{"esc_label_row_5", "click 5 73", false, true},
                                         ending_case{"esc_label_row_6", "click 6 69", false, true}),
                         [](const testing::TestParamInfo<ending_case>& info) { return info.param.name; });

// Colour 14 marks the value being adjusted and 3 the other one. The empty script shows that a turn
// starts on the angle, also after an earlier turn ended on the speed.
TEST_F(turn_fixture, the_value_being_adjusted_is_highlighted) {
  struct highlight_case {
    std::vector<std::string> input;
    int angle_color, speed_color;
  };
  for (const highlight_case& h : std::vector<highlight_case>{
           {{}, 14, 3}, {{"key Up"}, 3, 14}, {{"key Up", "key Down"}, 14, 3}, {{"click 2 11"}, 3, 14}}) {
    // The Esc of the previous pass left this flag set.
    game.quit_set = false;
    add_script(h.input);
    headless_add_script_line("key Esc");
    play_turn();
    EXPECT_EQ(screen_text(1, 13, 3), " 75");
    EXPECT_EQ(screen_text(2, 13, 3), "300");
    // Three columns are checked because the highlight has to cover the whole field, including the
    // blank in front of 75.
    for (int c = 13; c <= 15; ++c) {
      EXPECT_EQ(foreground_at(1, c), h.angle_color);
      EXPECT_EQ(foreground_at(2, c), h.speed_color);
    }
  }
}

// Player 2 is to move, yet player 1's count must be drawn too. Counts are right-aligned in three
// columns, 13 to 15 and 76 to 78, so a 7 appears as two blanks and a digit.
TEST_F(turn_fixture, a_turn_shows_both_men_counts_and_starts_with_the_rising_cue) {
  game.current_player = 2;
  game.men_left = {0, 7, 100};
  headless_add_script_line("key Esc");
  play_turn();
  EXPECT_EQ(screen_text(3, 13, 3), "  7");
  EXPECT_EQ(foreground_at(3, 15), 4);
  EXPECT_EQ(screen_text(3, 76, 3), "100");
  EXPECT_EQ(foreground_at(3, 78), 5);
  EXPECT_EQ(screen_text(1, 76, 3), " 75");
  EXPECT_EQ(tone_frequencies(), (std::vector<double>{1000, 2000, 3000}));
}

TEST_F(turn_fixture, the_pointer_starts_on_the_raise_angle_spot) {
  for (int p = 1; p <= 2; ++p) {
    game.current_player = p;
    headless_add_script_line("key Esc");
    play_turn();
    // Cells are 8 pixels wide and 16 high. Column 16 gives 16 * 8 - 1 = 127, the last pixel of
    // that cell, and column 79 gives 631. A click without moving the mouse thus raises the angle.
    EXPECT_EQ(mouse_driver_x(), (p == 1 ? 16 : 79) * 8 - 1);
    EXPECT_EQ(mouse_driver_y(), 1 * 16 - 4);
  }
}

TEST_F(turn_fixture, the_game_speed_knob_moves_along_the_slider) {
  game.game_speed = 2;
  setup_battle_screen();
  // From 2 the first minus gives 1, the second is refused at the lower limit, and the plus returns
  // to 2.
  add_script({"key -", "key -", "key +"});
  headless_add_script_line("key Esc");
  play_turn();
  EXPECT_EQ(game.game_speed, 2);
  EXPECT_EQ(screen_text(4, 16, 2), " 2");
  // Character 178 is the knob and 176 the track. At speed 2 the knob sits in the slider's first
  // column, 21, and the track must fill the rest up to 59.
  EXPECT_EQ(char_at(4, 21), 178);
  for (int c = 22; c <= 59; ++c) EXPECT_EQ(char_at(4, c), 176) << "column " << c;
  EXPECT_EQ(foreground_at(4, 21), 9);

  game.quit_set = false;
  // Sixty steps from 2 lead to 62, far enough for the knob to leave column 21.
  add_repeated("key +", 60);
  headless_add_script_line("key Esc");
  play_turn();
  EXPECT_EQ(game.game_speed, 62);
  EXPECT_EQ(screen_text(4, 16, 2), "62");
  EXPECT_EQ(char_at(4, speed_knob_column(62)), 178);
  // The knob's old place has to be filled with track again, or two knobs would show.
  EXPECT_EQ(char_at(4, 21), 176);
}

TEST_F(turn_fixture, keys_typed_before_the_turn_are_discarded) {
  // A character of 0 marks an extended key, told apart by its scan code. Had these two keys
  // survived, the angle would be 76 and a scene reset would be requested.
  keyboard_push(0, 77);  // Right, as if typed while the last shell flew
  keyboard_push('<', 51);
  headless_add_script_line("key Esc");
  play_turn();
  EXPECT_EQ(game.angle[1], 75);
  EXPECT_FALSE(game.reset_scene_requested);
  EXPECT_TRUE(game.quit_set);
}

class turn_firing : public turn_fixture, public testing::WithParamInterface<std::string> {};

// The cost varies from shot to shot, so the test checks a range: 100 - 14 = 86 up to 100 - 6 = 94.
TEST_P(turn_firing, a_shot_costs_6_to_14_men_and_passes_the_turn) {
  headless_add_script_line(GetParam());
  play_turn();
  EXPECT_GE(game.men_left[1], 86);
  EXPECT_LE(game.men_left[1], 94);
  EXPECT_FALSE(game.quit_set);
  EXPECT_FALSE(game.reset_scene_requested);
  // This shot lands far from both guns.
  EXPECT_FALSE(game.round_over);
  EXPECT_EQ(game.current_player, 2);
  // Nothing stays highlighted after the shot.
  for (int c = 13; c <= 15; ++c) {
    EXPECT_EQ(foreground_at(1, c), 3);
    EXPECT_EQ(foreground_at(2, c), 3);
  }
}

// Clicks at columns 33 and 46 of row 3 fire, while the aiming table shows 32 and 47 doing nothing,
// which fixes both edges of the hot spot.
INSTANTIATE_TEST_SUITE_P(inputs, turn_firing, testing::Values("key Enter", "key Space", "click 3 33", "click 3 46"));

// A shot costs at least 6 men, so a player with 5 ends at 0 and not below. The shot still counts
// and the turn passes. The loss is declared only when that player's next turn begins.
TEST_F(turn_fixture, deserters_can_take_the_last_men_and_the_player_loses_next_turn) {
  game.men_left[1] = 5;
  headless_add_script_line("key Enter");
  play_turn();
  EXPECT_EQ(game.men_left[1], 0);
  EXPECT_EQ(game.current_player, 2);
  EXPECT_FALSE(game.round_over);

  // Hands the turn straight back, skipping player 2's, to reach the check for zero men.
  game.current_player = 1;
  headless_add_script_line("key Esc");  // any key ends the defeat message
  play_turn();
  EXPECT_TRUE(game.round_over);
  EXPECT_EQ(game.round_winner, 2);
  EXPECT_FALSE(game.quit_set);
}

TEST_F(turn_fixture, a_player_without_men_loses_the_round_without_a_shot) {
  for (int p = 1; p <= 2; ++p) {
    // A new battle for each player, since the first pass ends with round_over set.
    start_battle(true, 12);
    game.current_player = p;
    game.men_left = {0, 100, 100};
    game.men_left[p] = 0;
    // A click also dismisses the defeat message.
    headless_add_script_line("click 5 40");
    play_turn();

    EXPECT_TRUE(game.round_over);
    EXPECT_EQ(game.round_winner, 3 - p);
    // The turn is not passed on: the round ends with the loser still current.
    EXPECT_EQ(game.current_player, p);
    EXPECT_EQ(game.men_left[3 - p], 100);
    // Only the failure cue is heard, without the rising cue that opens a normal turn.
    EXPECT_EQ(tone_frequencies(), (std::vector<double>{150, 32000, 110}));

    const std::string lose = "You have no men left to shoot your gun!  ";
    const std::string verdict = "You lose...";
    const std::string prompt = "         Press any key";
    EXPECT_EQ(screen_text(7, 4, static_cast<int>((lose + verdict + prompt).size())), lose + verdict + prompt);
    // The message colour depends on the loser: 12 for player 1 and 13 for player 2.
    EXPECT_EQ(foreground_at(7, 4), 11 + p);
    EXPECT_EQ(foreground_at(7, 4 + static_cast<int>(lose.size())), 9);
    // The prompt opens with nine blanks, so the offset of 9 reaches the P of "Press".
    EXPECT_EQ(foreground_at(7, 4 + static_cast<int>((lose + verdict).size()) + 9), 4);
  }
}

}  // namespace
