// The shell's path: the worked paths of the game, launch directions, the
// pacing of the flight and its independence from the sound setting.
#include <gtest/gtest.h>

#include <algorithm>

#include "battle/shell_flight.h"
#include "flight_fixture.h"
#include "platform/host.h"

namespace {

struct path_case {
  int player;
  int angle;
  int speed;
  int wind;
  int steps;
  float x;
  float y;
};

TEST_F(flight_test, worked_paths_end_where_the_game_always_ended_them) {
  const path_case cases[] = {
      {1, 45, 200, 1, 117, 647.2f, 197.0f},
      {2, 50, 250, 20, 158, 166.2f, 200.1f},
  };
  for (const path_case& c : cases) {
    SCOPED_TRACE(c.player);
    aim(c.player, c.angle, c.speed, c.wind);
    flight_path_end end = trace_flight();
    EXPECT_EQ(end.steps, c.steps);
    EXPECT_NEAR(end.x, c.x, 0.05);
    EXPECT_NEAR(end.y, c.y, 0.05);
  }
}

TEST_F(flight_test, fired_shell_digs_its_crater_where_the_traced_path_ends) {
  aim(1, 45, 200, 1);
  fire_shell();
  EXPECT_EQ(game.terrain[647], 200 - 9);
  EXPECT_EQ(game.terrain[644], 200 - 1);
  EXPECT_EQ(game.terrain[650], 200 - 1);
  EXPECT_FALSE(game.round_over);
}

TEST_F(flight_test, straight_up_the_shell_drifts_only_with_the_wind) {
  for (int wind : {-30, 30}) {
    SCOPED_TRACE(wind);
    aim(1, 90, 300, wind);
    EXPECT_EQ(launch_motion().vx, 0);
    flight_path_end end = trace_flight();
    EXPECT_EQ(end.x > 100, wind > 0);
  }
}

TEST_F(flight_test, player_two_fires_toward_smaller_x) {
  aim(2, 75, 300, 5);
  EXPECT_LT(launch_motion().vx, 0);
  EXPECT_LT(trace_flight().x, 900);
}

TEST_F(flight_test, a_shell_above_the_field_keeps_flying_and_lands) {
  aim(1, 80, 400, 1);
  shell_motion shell = launch_motion();
  float highest = shell.y;
  int steps = 0;
  do {
    advance_shell(shell);
    highest = std::max(highest, shell.y);
    ++steps;
  } while (!shell_stopped(shell));
  EXPECT_GT(highest, 1000);
  EXPECT_GE(shell.x, 1);
  EXPECT_LE(shell.x, 1000);
  EXPECT_LT(shell.y, 201);
  EXPECT_EQ(trace_flight().steps, steps);
}

TEST_F(flight_test, game_speed_sets_how_long_the_flight_takes) {
  struct speed_case {
    int game_speed;
    double shortest;
    double longest;
  };
  // The 117-step worked path, with the crater's carving (21 x 1 ms) on top.
  const speed_case cases[] = {{1, 2.5, 4}, {50, 1, 2}, {99, 0, 0.1}};
  for (const speed_case& c : cases) {
    SCOPED_TRACE(c.game_speed);
    game.terrain.fill(200);
    game.game_speed = c.game_speed;
    aim(1, 45, 200, 1);
    double start = host_now();
    fire_shell();
    double took = host_now() - start;
    EXPECT_GT(took, c.shortest);
    EXPECT_LT(took, c.longest);
  }
}

TEST_F(flight_test, sound_off_plays_nothing_and_keeps_the_timing_of_the_shot) {
  aim(1, 45, 200, 1);
  double flight_and_carving = 117 * 50 * flight_pause_seconds_per_count + 21 * 0.001;
  fire_shell();
  EXPECT_TRUE(headless_tones().empty());
  EXPECT_NEAR(host_now(), flight_and_carving, 1e-9);
  EXPECT_EQ(headless_flash_count(), 2 * 2);  // muzzle and crater, each there and back

  // With sound on, the same pauses lie between the launch sound's last tone
  // and the crater's first.
  game.terrain.fill(200);
  game.sound_on = true;
  aim(1, 45, 200, 1);
  fire_shell();
  const auto& tones = headless_tones();
  ASSERT_GT(tones.size(), 23u);
  EXPECT_NEAR(tones[23].start - tones[22].start, flight_and_carving, 1e-9);
}

}  // namespace
