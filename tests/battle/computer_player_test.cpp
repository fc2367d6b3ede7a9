// The computer at the keyboard, played through the headless host: the rules
// of the turn it keeps, the human's keys during its turn, its pace, whole
// demonstration sets, and its independence from the game's random source.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

#include "battle/computer_player.h"
#include "battle/scene.h"
#include "battle/set_flow.h"
#include "battle/trajectory.h"
#include "battle/turn.h"
#include "battle_screen_fixture.h"
#include "core/computer_choice.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/history_bytes.h"
#include "support/scratch_directory.h"

namespace {

constexpr int launch_tones_per_shot = 23;  // each of 0.1 tick

int shots_heard() {
  int tones = 0;
  for (const played_tone& t : headless_tones()) tones += t.ticks == 0.1 ? 1 : 0;
  return tones / launch_tones_per_shot;
}

double first_launch_time() {
  for (const played_tone& t : headless_tones()) {
    if (t.ticks == 0.1) return t.start;
  }
  return -1;
}

class computer_fixture : public battle_screen_fixture {
 protected:
  void SetUp() override {}  // each test starts the run it needs
  void TearDown() override { computer_choice = computer_choice_table{}; }

  // A fresh run on the battle screen with the given seed and sides.
  static void start(std::uint64_t seed, bool computer_1, bool computer_2, computer_level level_1 = computer_level::fair,
                    computer_level level_2 = computer_level::fair) {
    computer_choice.plays = {false, computer_1, computer_2};
    computer_choice.level = {computer_level::fair, level_1, level_2};
    headless_reset();
    headless_set_seed(seed);
    headless_set_max_seconds(1e6);
    start_battle_fresh();
    game.video_mode = 9;
    game.sound_on = true;
    game.game_speed = 50;
    for (int p = 1; p <= 2; ++p) {
      game.player_name[p] = computer_plays(p) ? computer_name(computer_choice.level[p]) : "Alice";
    }
    mouse_init();
    setup_battle_screen();
  }

  // The start of a round as the set flow makes it, with the given player to open.
  static void begin_round_with(int opener) {
    begin_round();
    game.current_player = opener;
  }

 private:
  scratch_directory directory_;
};

TEST_F(computer_fixture, every_computer_turn_keeps_the_rules_of_the_turn) {
  const computer_level levels[] = {computer_level::easy, computer_level::fair, computer_level::sharp};
  for (int seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    start(seed, true, true, levels[seed % 3], levels[(seed + 1) % 3]);
    for (int round = 1; round <= 3; ++round) {
      begin_round_with(1 + seed % 2);
      int turns = 0;
      while (!game.round_over) {
        ASSERT_LT(++turns, 100) << "the round does not end";
        const int p = game.current_player;
        const int men = game.men_left[p];
        const int shots = shots_heard();
        play_turn();
        ASSERT_FALSE(game.quit_set);
        ASSERT_FALSE(game.reset_scene_requested);
        if (men == 0) {
          EXPECT_TRUE(game.round_over);
          EXPECT_EQ(shots_heard(), shots);
          continue;
        }
        EXPECT_EQ(shots_heard(), shots + 1) << "one shot a turn";
        const int deserters = men - game.men_left[p];
        EXPECT_TRUE((deserters >= 6 && deserters <= 14) || game.men_left[p] == 0) << deserters;
        EXPECT_GE(game.angle[p], 10);
        EXPECT_LE(game.angle[p], 150);
        EXPECT_GE(game.speed[p], 100);
        EXPECT_LE(game.speed[p], 999);
        if (!game.round_over) {
          EXPECT_EQ(game.current_player, 3 - p);
        }
      }
    }
  }
}

// Alice (player 1) against the computer (player 2), whose turn it is.
class human_against_computer : public computer_fixture {
 protected:
  void SetUp() override {
    computer_fixture::SetUp();
    start(4, false, true);
    begin_round_with(2);
  }

  struct after_turn {
    int angle, speed, men;
    terrain_heights terrain;
  };
  static after_turn computer_side() { return {game.angle[2], game.speed[2], game.men_left[2], game.terrain}; }
};

TEST_F(human_against_computer, keys_typed_in_its_turn_are_lost_and_change_nothing) {
  // The same turn, undisturbed, for comparison.
  play_turn();
  const after_turn undisturbed = computer_side();
  ASSERT_EQ(shots_heard(), 1);

  start(4, false, true);
  begin_round_with(2);
  add_script({"key Right", "key Up", "key Left", "key +", "key Space", "type y n", "key Enter"});
  play_turn();
  const after_turn disturbed = computer_side();
  EXPECT_EQ(disturbed.angle, undisturbed.angle);
  EXPECT_EQ(disturbed.speed, undisturbed.speed);
  EXPECT_EQ(disturbed.men, undisturbed.men);
  EXPECT_EQ(disturbed.terrain, undisturbed.terrain);
  EXPECT_EQ(shots_heard(), 1);
  EXPECT_EQ(game.game_speed, 50);
  EXPECT_EQ(game.angle[1], 75);

  // Alice's own turn takes her keys.
  ASSERT_EQ(game.current_player, 1);
  add_script({"key Right", "key Right", "key Esc"});
  play_turn();
  EXPECT_EQ(game.angle[1], 77);
  EXPECT_TRUE(game.quit_set);
}

struct interrupt_case {
  std::string name;
  std::vector<std::string> keys;
  bool quits, resets;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const interrupt_case& c, std::ostream* out) { *out << c.name; }

class computer_turn_interrupted : public human_against_computer, public testing::WithParamInterface<interrupt_case> {};

TEST_P(computer_turn_interrupted, esc_and_f2_still_act_for_the_human) {
  const interrupt_case& c = GetParam();
  add_script(c.keys);
  play_turn();
  EXPECT_EQ(game.quit_set, c.quits);
  EXPECT_EQ(game.reset_scene_requested, c.resets);
  EXPECT_EQ(shots_heard(), 0);
  EXPECT_EQ(game.men_left[2], 100);
}

INSTANTIATE_TEST_SUITE_P(
    table, computer_turn_interrupted,
    testing::Values(interrupt_case{"esc", {"key Esc"}, true, false}, interrupt_case{"f2", {"key F2"}, false, true},
                    interrupt_case{"less_than_as_f2", {"key <"}, false, true},
                    interrupt_case{"typed_less_than", {"type ab<"}, false, true},
                    interrupt_case{"esc_behind_other_keys", {"key Left", "key Down", "key Esc"}, true, false}),
    [](const testing::TestParamInfo<interrupt_case>& info) { return info.param.name; });

TEST_F(human_against_computer, an_esc_typed_before_its_turn_is_gone_like_any_early_key) {
  keyboard_push(27, 1);
  play_turn();
  EXPECT_FALSE(game.quit_set);
  EXPECT_EQ(shots_heard(), 1);
}

TEST_F(human_against_computer, it_takes_its_time_over_the_keys_before_firing) {
  const double start_time = host_now();
  play_turn();
  const int steps = std::abs(game.angle[2] - 75) + std::abs(game.speed[2] - 300);
  ASSERT_GT(steps, 0);
  // A look at the field, the keys at no more than 20 a second, a last look.
  EXPECT_GE(first_launch_time() - start_time, 0.8 + 0.6 + 0.05 * (steps - 1));
}

TEST_F(computer_fixture, the_computer_draws_nothing_from_the_games_random_source) {
  // The computer's shot, then the same shot keyed in by a person: the same
  // seed must leave the same ground and the same next random number.
  start(9, true, false);
  begin_round_with(1);
  play_turn();
  const int angle = game.angle[1];
  const int speed = game.speed[1];
  const terrain_heights computer_ground = game.terrain;
  const double computer_next = random_real();

  start(9, false, false);
  begin_round_with(1);
  const std::string angle_key = angle > 75 ? "key Right" : "key Left";
  add_repeated(angle_key, std::abs(angle - 75));
  headless_add_script_line("key Down");
  add_repeated(speed > 300 ? "key Right" : "key Left", std::abs(speed - 300));
  headless_add_script_line("key Enter");
  play_turn();
  ASSERT_EQ(game.angle[1], angle);
  ASSERT_EQ(game.speed[1], speed);
  EXPECT_EQ(game.terrain, computer_ground);
  EXPECT_EQ(random_real(), computer_next);
}

TEST_F(computer_fixture, demonstration_sets_play_out_and_leave_the_history_alone) {
  // Players already on file: a demonstration's sets are nobody's, and the
  // file stays byte for byte as it was.
  const std::string history = history_bytes({{"ANN", 3, 2, 40, 52}, {"BEN", 3, 1, 30, 44}});
  write_bytes("Cannonix.Dat", history);
  // No script at all: a demonstration that waited for input would stop the test.
  for (int seed = 1; seed <= 6; ++seed) {
    SCOPED_TRACE(seed);
    start(seed, true, true, computer_level::sharp, computer_level::easy);
    EXPECT_FALSE(game.history_kept);
    bool quit_program = false;
    play_set(quit_program);
    EXPECT_TRUE(quit_program);
    EXPECT_EQ(game.round_number, 10);
    EXPECT_EQ(game.rounds_won[1] + game.rounds_won[2], 10);
    EXPECT_NE(headless_text_dump().find("Do you wish to play another set"), std::string::npos);
  }
  EXPECT_EQ(read_bytes("Cannonix.Dat"), history);

  // Against a person the set goes on file as before.
  start(3, false, true, computer_level::fair, computer_level::sharp);
  EXPECT_TRUE(game.history_kept);
}

TEST_F(computer_fixture, one_seed_replays_the_same_demonstration) {
  std::array<std::array<int, 3>, 2> kills{};
  std::array<terrain_heights, 2> grounds{};
  for (int run = 0; run < 2; ++run) {
    start(21, true, true, computer_level::fair, computer_level::fair);
    bool quit_program = false;
    play_set(quit_program);
    kills[run] = game.total_kills;
    grounds[run] = game.terrain;
  }
  EXPECT_EQ(kills[0], kills[1]);
  EXPECT_EQ(grounds[0], grounds[1]);
}

}  // namespace
