// A replay's pace: its clock under pause and 4x, and a step that stops where
// the next turn begins.
#include <gtest/gtest.h>

#include "hosts/common/replay_pace.h"

namespace {

TEST(replay_pace, clock_runs_at_speed_and_stands_still_while_paused) {
  replay_pace pace(100);
  EXPECT_DOUBLE_EQ(pace.now(102), 2);
  pace.control(replay_control::speed, 102);  // 4x from here
  EXPECT_DOUBLE_EQ(pace.now(103), 6);
  EXPECT_DOUBLE_EQ(pace.real_seconds_until(10, 103), 1);
  pace.control(replay_control::pause, 103);
  EXPECT_DOUBLE_EQ(pace.now(500), 6);  // no time passes for the game
  EXPECT_GT(pace.real_seconds_until(7, 500), 1e100);
  EXPECT_LT(pace.real_seconds_until(5, 500), 0);  // already passed, paused or not
  pace.control(replay_control::pause, 500);
  pace.control(replay_control::speed, 501);  // back to 1x
  EXPECT_DOUBLE_EQ(pace.now(501), 10);
  EXPECT_DOUBLE_EQ(pace.now(503), 12);
  EXPECT_DOUBLE_EQ(pace.real_seconds_until(13, 503), 1);
}

TEST(replay_pace, a_step_runs_to_the_start_of_the_next_turn) {
  replay_pace pace(0);
  pace.note_turn(1, 0);
  pace.control(replay_control::pause, 1);
  pace.control(replay_control::step, 2);
  EXPECT_FALSE(pace.paused());
  EXPECT_TRUE(pace.stepping());
  // The rest of player 1's turn (its flight), the end of the round, then player 2.
  for (const int player : {1, 1, 0, 0}) {
    pace.note_turn(player, 3);
    EXPECT_FALSE(pace.paused());
  }
  pace.note_turn(2, 4);
  EXPECT_TRUE(pace.paused());
  EXPECT_FALSE(pace.stepping());
  EXPECT_DOUBLE_EQ(pace.now(9), 3);  // paused where the turn began: 1 s before the step, 2 s after
  // A turn of the same player after a pause between turns (the next round) is a new turn.
  pace.control(replay_control::step, 9);
  pace.note_turn(0, 10);
  pace.note_turn(2, 11);
  EXPECT_TRUE(pace.paused());
  // Space during a step pauses at once and forgets the step.
  pace.control(replay_control::step, 12);
  pace.control(replay_control::pause, 12);
  EXPECT_TRUE(pace.paused());
  pace.control(replay_control::pause, 13);
  pace.note_turn(1, 14);
  EXPECT_FALSE(pace.paused());
}

TEST(replay_pace, says_its_state_for_the_title) {
  replay_pace pace(0);
  EXPECT_EQ(pace.state_text(), "replay");
  pace.control(replay_control::speed, 0);
  EXPECT_EQ(pace.state_text(), "replay, 4x");
  pace.control(replay_control::pause, 0);
  EXPECT_EQ(pace.state_text(), "replay, 4x, paused");
  pace.control(replay_control::step, 0);
  EXPECT_EQ(pace.state_text(), "replay, 4x, to the next turn");
  pace.note_ended();
  EXPECT_EQ(pace.state_text(), "replay, 4x, ended");
}

}  // namespace
