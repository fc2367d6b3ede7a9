// Where a shot ends and what it does there: misses, craters, casualties,
// destroyed guns, the sounds of the impact, and who fires next.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "battle/crater.h"
#include "battle/damage.h"
#include "battle/gun_explosion.h"
#include "battle/shell_flight.h"
#include "battle/shell_impact.h"
#include "flight_fixture.h"
#include "platform/host.h"

namespace {

TEST_F(flight_test, casualties_by_distance_for_a_hundred_men) {
  const int expected[10] = {101, 50, 34, 25, 20, 17, 14, 13, 11, 10};
  for (int distance = 0; distance <= 9; ++distance) {
    EXPECT_EQ(casualties(100, distance), expected[distance]) << "distance " << distance;
  }
}

struct damage_case {
  int men;        // the enemy's men before the impact
  float offset;   // impact x minus the enemy gun's x
  int men_after;  // the enemy's men afterwards
  int credited;   // kills credited to the shooter
  bool destroyed;
};

TEST_F(flight_test, impacts_near_the_enemy_kill_men_or_destroy_the_gun) {
  const damage_case cases[] = {
      // A direct hit credits one more man than there were.
      {100, 0, 0, 101, true},
      {100, 1, 50, 50 + 50, true},
      {100, -2, 66, 34 + 66, true},
      {100, 3, 75, 25, false},
      {100, -9, 90, 10, false},
      {100, 9.4f, 90, 10, false},
      {100, 9.5f, 100, 0, false},  // rounds to 10: harmless
      {100, 12, 100, 0, false},
      // One man left cannot work the gun, however far the impact.
      {1, 3, 1, 1, true},
      {1, 9, 1, 1, true},
      {1, 1, 0, 1, true},
      // Two men at distance 9 lose nobody and keep firing.
      {2, 9, 2, 0, false},
      {2, 3, 1, 1 + 1, true},
      {3, 3, 2, 1, false},
  };
  for (const damage_case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.men << " men at offset " << c.offset);
    lay_out_field();
    game.men_left[2] = c.men;
    game.round_kills[1] = 5;
    game.total_kills[1] = 40;
    apply_damage(900 + c.offset);
    EXPECT_EQ(game.men_left[2], c.men_after);
    EXPECT_EQ(game.round_kills[1], 5 + c.credited);
    EXPECT_EQ(game.total_kills[1], 40 + c.credited);
    EXPECT_EQ(game.round_over, c.destroyed);
    EXPECT_EQ(game.round_winner, c.destroyed ? 1 : 0);
    EXPECT_EQ(game.men_left[1], 100);
  }
}

TEST_F(flight_test, impacts_next_to_the_own_gun_hand_the_round_to_the_enemy) {
  struct own_case {
    float offset;
    bool own_hit;
  };
  const own_case cases[] = {{0, true}, {4, true}, {-4, true}, {4.5f, true}, {-5, false}, {5.5f, false}};
  for (const own_case& c : cases) {
    SCOPED_TRACE(c.offset);
    lay_out_field();
    game.current_player = 2;
    game.men_left = {0, 80, 37};
    apply_damage(900 + c.offset);
    EXPECT_EQ(game.round_over, c.own_hit);
    EXPECT_EQ(game.round_winner, c.own_hit ? 1 : 0);
    // The shooter's men count as killed by the enemy; nobody's count changes.
    EXPECT_EQ(game.round_kills[1], c.own_hit ? 37 : 0);
    EXPECT_EQ(game.total_kills[1], c.own_hit ? 37 : 0);
    EXPECT_EQ(game.men_left[2], 37);
    EXPECT_EQ(game.men_left[1], 80);
  }
}

TEST_F(flight_test, an_enemy_hit_is_heard_or_with_sound_off_seen) {
  game.sound_on = true;
  apply_damage(905);
  const auto& tones = headless_tones();
  ASSERT_EQ(tones.size(), 500u);
  for (std::size_t i = 0; i < tones.size(); ++i) {
    int f = 500 - 2 * static_cast<int>(i / 2);
    EXPECT_DOUBLE_EQ(tones[i].ticks, i % 2 == 0 ? 0.001 : 0.01);
    EXPECT_GE(tones[i].frequency_hz, 37);
    EXPECT_LE(tones[i].frequency_hz, 37 + f);
  }
  EXPECT_EQ(headless_flash_count(), 0);

  lay_out_field();
  apply_damage(905);
  EXPECT_TRUE(headless_tones().empty());
  EXPECT_GT(headless_flash_count(), 0);

  // A harmless crater gives neither.
  lay_out_field();
  apply_damage(500);
  EXPECT_EQ(headless_flash_count(), 0);
}

std::vector<int> heights(int first, int last) {
  return std::vector<int>(game.terrain.begin() + first, game.terrain.begin() + last + 1);
}

TEST_F(flight_test, end_points_near_the_sides_miss_or_dig_a_crater) {
  struct end_case {
    float x;
    bool crater;
    int first_column;  // of the crater
  };
  const end_case cases[] = {{3.9f, false, 0}, {996.2f, false, 0}, {4, true, 1}, {996, true, 993}};
  for (const end_case& c : cases) {
    SCOPED_TRACE(c.x);
    lay_out_field();
    game.sound_on = true;
    resolve_impact(c.x, 190);
    if (c.crater) {
      std::vector<int> expected;
      for (int change : crater_profile) expected.push_back(200 + change);
      EXPECT_EQ(heights(c.first_column, c.first_column + 6), expected);
      EXPECT_EQ(std::count(game.terrain.begin() + 1, game.terrain.end(), 200), 1000 - 7);
      EXPECT_EQ(headless_tones().size(), 250u);  // the crater's rumble
    } else {
      EXPECT_EQ(std::count(game.terrain.begin() + 1, game.terrain.end(), 200), 1000);
      ASSERT_EQ(headless_tones().size(), 1u);  // one beep
      EXPECT_EQ(headless_tones()[0].frequency_hz, 400);
      EXPECT_EQ(headless_flash_count(), 2);  // to colour 1 and back
    }
    EXPECT_FALSE(game.round_over);
    EXPECT_EQ(game.current_player, 2);
  }
}

TEST_F(flight_test, a_shell_off_the_field_whistles_away) {
  for (float x : {0.9f, 1000.1f}) {
    SCOPED_TRACE(x);
    lay_out_field();
    game.sound_on = true;
    resolve_impact(x, 300);
    std::vector<double> frequencies;
    for (const played_tone& t : headless_tones()) frequencies.push_back(t.frequency_hz);
    EXPECT_EQ(frequencies, (std::vector<double>{800, 20000, 500, 20000, 200, 20000}));
    EXPECT_EQ(std::count(game.terrain.begin() + 1, game.terrain.end(), 200), 1000);
    EXPECT_EQ(game.current_player, 2);
  }
}

TEST_F(flight_test, later_craters_deepen_earlier_ones) {
  resolve_impact(500, 200);
  resolve_impact(500, 191);
  EXPECT_EQ(heights(497, 503), (std::vector<int>{198, 192, 186, 182, 186, 192, 198}));
}

TEST_F(flight_test, the_flattest_shot_lands_at_the_gun_and_destroys_it) {
  for (int wind : {-50, 50}) {
    SCOPED_TRACE(wind);
    lay_out_field();
    aim(1, 10, 100, wind);
    game.men_left[1] = 88;
    flight_path_end end = trace_flight();
    EXPECT_EQ(end.steps, 1);
    EXPECT_NEAR(end.x, 103, 0.5);
    fire_shell();
    EXPECT_TRUE(game.round_over);
    EXPECT_EQ(game.round_winner, 2);
    EXPECT_EQ(game.total_kills[2], 88);
    // The loser opens the next round.
    EXPECT_EQ(game.current_player, 1);
  }
}

TEST_F(flight_test, destroying_the_enemy_gun_makes_the_enemy_fire_next) {
  game.gun_x[2] = 647;  // where the first worked path lands
  game.sound_on = true;
  aim(1, 45, 200, 1);
  fire_shell();
  EXPECT_TRUE(game.round_over);
  EXPECT_EQ(game.round_winner, 1);
  EXPECT_EQ(game.round_kills[1], 101);
  EXPECT_EQ(game.current_player, 2);
  // Muzzle and crater flashes, then the sky's seven colours of the explosion.
  EXPECT_EQ(headless_flash_count(), 2 + 2 + 7);

  // Launch, crater rumble, hit, explosion: 23 + 250 + 500 + 1000 tones.
  const auto& tones = headless_tones();
  ASSERT_EQ(tones.size(), 1773u);
  for (int i = 0; i < 23; ++i) EXPECT_DOUBLE_EQ(tones[i].ticks, 0.1);
  EXPECT_LE(tones[0].frequency_hz, 187);
  for (int i = 23; i < 273; ++i) EXPECT_DOUBLE_EQ(tones[i].ticks, 0.01);
  EXPECT_LE(tones[1772].frequency_hz, 39);
}

TEST_F(flight_test, a_harmless_shot_passes_the_turn_to_the_enemy) {
  aim(2, 50, 250, 20);
  fire_shell();
  EXPECT_FALSE(game.round_over);
  EXPECT_EQ(game.current_player, 1);
}

// A destroyed gun's burst stays on screen as long as its roar lasts, so that
// the statistics drawn next do not cover it before a frame shows it.
TEST_F(flight_test, the_burst_stays_as_long_with_sound_off_as_with_sound_on) {
  double shown[2] = {0, 0};
  for (bool sound : {true, false}) {
    SCOPED_TRACE(sound);
    lay_out_field();
    game.sound_on = sound;
    const double start = host_now();
    explode_gun(900, 200);
    shown[sound] = host_now() - start;
  }
  // 500 pairs of 0.011 tick: 0.302 s; with sound on the last tone still plays when it returns.
  EXPECT_NEAR(shown[false], 500 * 0.011 / 18.2, 1e-9);
  EXPECT_NEAR(shown[true], shown[false], 0.01 / 18.2 + 1e-9);
}

}  // namespace
