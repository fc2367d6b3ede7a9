/*
 * Checks the random whole numbers, the constants and the screen after a fresh start, and the
 * rounding and trimming helpers. The tests of random numbers and of the start share a fixture that
 * resets the headless host before start_fresh; the helpers need no machine.
 */
#include <gtest/gtest.h>

#include <map>

#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "core/random_int.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class core_test : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_fresh();
  }
};

TEST_F(core_test, random_int_covers_its_whole_range_and_nothing_else) {
  struct range_case {
    int lo, hi;
  };
  for (range_case c : {range_case{5, 5}, range_case{1, 2}, range_case{-50, 50}, range_case{25, 800}}) {
    std::map<int, int> seen;
    // The map is sorted by key, so its first and last entries are the smallest and largest numbers
    // drawn.
    for (int i = 0; i < 20000; ++i) ++seen[random_int(c.lo, c.hi)];
    EXPECT_EQ(seen.begin()->first, c.lo);
    EXPECT_EQ(seen.rbegin()->first, c.hi);
    // From -50 to 50 there are 101 values with about 198 draws each, so every one should turn up.
    // The 776 values from 25 to 800 get only about 26 each, so there just the ends are checked.
    if (c.hi - c.lo < 200) {
      EXPECT_EQ(static_cast<int>(seen.size()), c.hi - c.lo + 1);
    }
  }
}

TEST_F(core_test, random_int_picks_both_players_about_equally) {
  int ones = 0;
  for (int i = 0; i < 10000; ++i) ones += random_int(1, 2) == 1;
  // For 10000 even draws the standard deviation is 50, so the margin is six of them.
  EXPECT_NEAR(ones, 5000, 300);
}

TEST_F(core_test, the_same_seed_plays_the_same_draws) {
  seed_random(0);
  std::vector<int> first;
  for (int i = 0; i < 50; ++i) first.push_back(random_int(1, 1000));
  seed_random(0);
  for (int i = 0; i < 50; ++i) EXPECT_EQ(random_int(1, 1000), first[i]);
}

TEST_F(core_test, a_fresh_start_stores_the_constants_and_a_black_text_screen) {
  EXPECT_EQ(product_name, "Cannonix");
  EXPECT_EQ(version_text, "v1.2 ");
  EXPECT_EQ(author_name, "Marek Tollivane");
  EXPECT_LE(date_line.size(), 10u);
  EXPECT_LE(author_address[1].size() + 2 + author_address[2].size(), 20u);
  EXPECT_EQ(min_angle, 10);
  EXPECT_EQ(max_angle, 150);
  EXPECT_EQ(min_speed, 100);
  EXPECT_EQ(max_speed, 999);
  EXPECT_DOUBLE_EQ(deg_to_rad, 0.017745329);
  EXPECT_EQ(shade_line, std::string(80, '\xB0'));
  EXPECT_EQ(gun_shape[1], "c4 bd5 r6 u6 h5 e5 l2 g10 d6 r6");
  EXPECT_EQ(gun_shape[2], "c5 bd5 l6 u6 e5 h5 r2 f10 d6 l6");
  EXPECT_EQ(explosion_shape, "c6h15E2F2E2F2E2F2E2F2E2F2E2F2E2F2E2F2G16");
  // ASSERT stops at the first wrong entry instead of reporting up to 1001 of them.
  for (int x = 0; x <= 1000; ++x) ASSERT_EQ(game.terrain[x], 0);
  EXPECT_EQ(screen_mode(), 0);
  EXPECT_EQ(char_at(1, 1), ' ');
  EXPECT_EQ(cell_attribute(25, 80), 0);
}

TEST(numbers, round_even_and_trimming) {
  // Halves go to the even neighbour: 50.5 goes down to 50 but 51.5 up to 52.
  EXPECT_EQ(round_even(50.5), 50);
  EXPECT_EQ(round_even(51.5), 52);
  EXPECT_EQ(round_even(-2.5), -2);
  EXPECT_EQ(round_even(2.4999), 2);
  EXPECT_EQ(trim_blanks("  Bob "), "Bob");
  EXPECT_EQ(trim_blanks("   "), "");
  EXPECT_EQ(trim_trailing_blanks("ANN       "), "ANN");
  EXPECT_EQ(trim_trailing_blanks(" A B "), " A B");
}

}  // namespace
