// The computer's aim as plain arithmetic: the shot it settles on, how it
// brackets after its impacts, the limits it keeps.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>

#include "battle/aim_model.h"

namespace {

// Columns count from 1, so the loops start there and element 0 keeps the zero from the braces.
terrain_heights flat_ground(int height) {
  terrain_heights ground{};
  for (int x = 1; x <= 1000; ++x) ground[x] = height;
  return ground;
}

// Plateaus at 200 (left) and 100 (right) with a hill of 900 between them.
terrain_heights hill_between() {
  terrain_heights ground{};
  for (int x = 1; x <= 1000; ++x) {
    // Half a sine wave: zero at 300 and 700, full height at 500. Scaling by 900 - plateau brings
    // both sides to about 900 in the middle, so the change of plateau after x = 500 leaves no
    // cliff. At x = 400 the height is 200 + 0.707 * 700, cut to 694.
    const double hump = x > 300 && x < 700 ? std::sin((x - 300) / 400.0 * 3.14159265) : 0;
    const int plateau = x <= 500 ? 200 : 100;
    ground[x] = static_cast<int>(plateau + hump * (900 - plateau));
  }
  return ground;
}

// The view keeps a pointer to the ground, so the caller's terrain must outlive it; a temporary
// would leave it dangling. The leading zeros fill element 0, because guns are indexed by player
// number, 1 or 2.
battlefield_view view_of(int player, const terrain_heights& ground, int wind, int gun_1, int gun_2) {
  battlefield_view view;
  view.player = player;
  view.gun_x = {0, gun_1, gun_2};
  view.gun_y = {0, ground[gun_1], ground[gun_2]};
  view.wind = wind;
  view.terrain = &ground;
  return view;
}

// With these traits and an empty memory the first shot is expected to leave at exactly its hitting
// speed, which gives the bracket tests a known centre.
const aim_traits steady_hand = {0, 0, 1, 1, 2};

struct field_case {
  std::string name;
  int player;
  bool hill;
  int wind;
  int gun_1, gun_2;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const field_case& c, std::ostream* out) { *out << c.name; }

class aim_on_fields : public testing::TestWithParam<field_case> {};

// The memory is empty, so the choice rests on the field alone, with no earlier impact to correct
// it.
TEST_P(aim_on_fields, a_steady_hand_first_shot_comes_down_on_the_enemy_gun) {
  const field_case& c = GetParam();
  const terrain_heights ground = c.hill ? hill_between() : flat_ground(200);
  const battlefield_view view = view_of(c.player, ground, c.wind, c.gun_1, c.gun_2);
  aim_memory memory;
  aim_dice dice = dice_from_seed(1);
  const aim_choice aim = choose_aim(view, memory, steady_hand, dice);

  EXPECT_GE(aim.angle, lowest_aim_angle);
  EXPECT_LE(aim.angle, highest_aim_angle);
  EXPECT_EQ(aim.speed, aim.hitting_speed);
  // The landing point is worked out again from the chosen angle and speed, so the check covers the
  // shot as it would be fired. The enemy is 3 - player: 2 for player 1, and 1 for player 2.
  const float impact = predicted_impact_x(view, aim.angle, aim.speed);
  // Rounded below 3: the shot destroys the gun.
  EXPECT_LT(std::fabs(impact - view.gun_x[3 - c.player]), 2.5) << impact;
}

// Gun 1 stands left of gun 2 in every row, so player 1 fires to the right and player 2 to the
// left. The last row puts the guns at 280 and 720, only 20 columns outside the hill.
INSTANTIATE_TEST_SUITE_P(table, aim_on_fields,
                         testing::Values(field_case{"flat_light_wind", 1, false, 1, 100, 900},
                                         field_case{"flat_gale_behind", 1, false, 50, 100, 900},
                                         field_case{"flat_gale_against", 1, false, -50, 100, 900},
                                         field_case{"flat_from_the_right", 2, false, -30, 100, 900},
                                         field_case{"over_the_hill", 1, true, -20, 150, 850},
                                         field_case{"over_the_hill_from_the_right", 2, true, 45, 150, 850},
                                         field_case{"guns_close_under_the_hill", 1, true, 7, 280, 720}),
                         [](const testing::TestParamInfo<field_case>& info) { return info.param.name; });

// Two shots at one angle, one short and one beyond: whatever the hand does,
// the next goes between them, however unsteady the hand.
TEST(aim_bracket, the_next_speed_lies_between_a_short_and_a_long_shot) {
  const terrain_heights ground = flat_ground(200);
  const battlefield_view view = view_of(1, ground, 5, 100, 900);
  const aim_traits shaky = {0.3, 0.2, 0, 3, 0};
  // The dice live outside the loop and roll on from trial to trial, while the memory starts empty
  // each time. Moving the dice inside would repeat one trial 200 times.
  aim_dice dice = dice_from_seed(7);
  for (int trial = 0; trial < 200; ++trial) {
    SCOPED_TRACE(trial);
    aim_memory memory;
    const aim_choice first = choose_aim(view, memory, steady_hand, dice);
    // The offsets differ so that the hitting speed is not the midpoint. Nine whole speeds remain
    // between the shots, from 5 below it to 3 above.
    const int short_speed = first.hitting_speed - 6;
    const int long_speed = first.hitting_speed + 4;
    memory.shots.push_back(
        {first.angle, short_speed, first.hitting_speed, predicted_impact_x(view, first.angle, short_speed)});
    memory.shots.push_back(
        {first.angle, long_speed, first.hitting_speed, predicted_impact_x(view, first.angle, long_speed)});
    const aim_choice next = choose_aim(view, memory, shaky, dice);
    // The speed limits mean something only at the same angle, hence the assertion before them.
    ASSERT_EQ(next.angle, first.angle);
    EXPECT_GT(next.speed, short_speed);
    EXPECT_LT(next.speed, long_speed);
  }
}

TEST(aim_bracket, with_no_speed_left_between_them_the_angle_moves_a_degree) {
  const terrain_heights ground = flat_ground(200);
  const battlefield_view view = view_of(2, ground, -12, 100, 900);
  aim_dice dice = dice_from_seed(3);
  aim_memory memory;
  const aim_choice first = choose_aim(view, memory, steady_hand, dice);
  // The two neighbours of the crossing: one falls short, the other carries over.
  int low = first.hitting_speed;
  // Player 2 stands at 900 and fires left at the gun on 100, so reach is measured leftwards and
  // must come to 800.
  const double target = 900 - 100;
  // The first loop steps down until a shot falls short; the second climbs while the next speed is
  // still short, which matters when the hitting speed itself was short. If 399 reached 797 and 400
  // reached 805, low would end at 399.
  auto reach = [&](int speed) { return 900 - predicted_impact_x(view, first.angle, speed); };
  while (reach(low) >= target) --low;
  while (reach(low + 1) < target) ++low;
  memory.shots.push_back({first.angle, low, first.hitting_speed, predicted_impact_x(view, first.angle, low)});
  memory.shots.push_back({first.angle, low + 1, first.hitting_speed, predicted_impact_x(view, first.angle, low + 1)});

  // No whole speed lies between low and low + 1, so only another angle can help. Either direction
  // is accepted.
  const aim_choice next = choose_aim(view, memory, {0.1, 0.05, 0.5, 0.5, 0}, dice);
  EXPECT_EQ(std::abs(next.angle - first.angle), 1);
}

// Over many fields and hands the choice stays inside the limits, and never
// brings a shell down on the computer's own gun.
TEST(aim_limits, every_choice_keeps_to_the_limits_and_clear_of_its_own_gun) {
  // Winds and aims draw from separate dice, so a change in how many rolls an aim takes leaves the
  // fields as they were.
  aim_dice field_dice = dice_from_seed(11);
  aim_dice dice = dice_from_seed(12);
  const aim_traits hands[] = {traits_of(computer_level::easy), {0.5, 0.3, 0, 3, 0}};
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const bool hill = trial % 2 == 0;
    const terrain_heights ground = hill ? hill_between() : flat_ground(300);
    // A roll of 0.5 gives 50 - 50 = 0, which is replaced by 1 when the view is built; other rolls
    // below 1 stay within -50 to 50.
    const int wind = static_cast<int>(roll_uniform(field_dice) * 101) - 50;
    const int player = 1 + trial % 2;
    // Over 150 trials the guns stand at 20 to 169 and 980 to 831, clear of the hill.
    battlefield_view view = view_of(player, ground, wind == 0 ? 1 : wind, 20 + trial % 250, 980 - trial % 250);
    aim_memory memory;
    for (int shot = 0; shot < 8; ++shot) {
      const aim_choice aim = choose_aim(view, memory, hands[trial % 2], dice);
      ASSERT_GE(aim.angle, lowest_aim_angle);
      ASSERT_LE(aim.angle, highest_aim_angle);
      ASSERT_GE(aim.speed, lowest_aim_speed);
      ASSERT_LE(aim.speed, highest_aim_speed);
      const float impact = predicted_impact_x(view, aim.angle, aim.speed);
      ASSERT_GE(std::fabs(impact - view.gun_x[player]), 5) << "angle " << aim.angle << " speed " << aim.speed;
      // The predicted impact goes back as the observed one, and the view takes over the settings
      // just fired, so the later shots of the eight exercise the correction as well as the opening
      // aim.
      memory.shots.push_back({aim.angle, aim.speed, aim.hitting_speed, impact});
      view.angle = aim.angle;
      view.speed = aim.speed;
    }
  }
}

}  // namespace
