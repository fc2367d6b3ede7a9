// The battlefield generated for each round: its shape over many draws, the
// moon's phase from round to round, the panel figures and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "core/game_state.h"
#include "core/random_int.h"
#include "flow/main_flow.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class scene_test : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_up();
    battle_viewport(9, 4);
    game.set_number = 1;
    game.round_number = 1;
  }

  static void battle_viewport(int mode, float moon_step) {
    set_graphics_mode(mode);
    if (mode == 9) {
      set_viewport(10, 71, 630, 348, 0, 8);
    } else {
      set_viewport(10, 81, 630, 478, 0, 8);
    }
    set_world(0, 0, 1000, 1000);
    game.moon_shadow_step = moon_step;
  }

  static std::string panel_text(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(char_at(row, c));
    return text;
  }

  static int pixels_of(std::uint32_t rgb) {
    std::vector<std::uint32_t> pixels;
    render_frame(pixels, false);
    return static_cast<int>(std::count(pixels.begin(), pixels.end(), rgb));
  }
};

TEST_F(scene_test, every_battlefield_keeps_the_shape_rules) {
  for (int build = 0; build < 300; ++build) {
    SCOPED_TRACE(build);
    game.terrain.fill(-1);
    build_scene();
    const auto& terrain = game.terrain;
    int low = std::min(game.gun_y[1], game.gun_y[2]);
    int high = std::max(game.gun_y[1], game.gun_y[2]);
    EXPECT_GT(high - low, 100);
    EXPECT_GE(low, 25);
    EXPECT_LE(high, 800);

    // Every column lies between the lower plateau and the hilltop.
    auto top = std::max_element(terrain.begin() + 1, terrain.end());
    auto bottom = std::min_element(terrain.begin() + 1, terrain.end());
    int peak_x = static_cast<int>(top - terrain.begin());
    EXPECT_GE(*top, high + 10);
    EXPECT_LE(*top, 970);
    EXPECT_EQ(*bottom, low);
    // The hill rises and falls strictly between the feet (150..400, 600..850).
    EXPECT_GT(peak_x, 150);
    EXPECT_LT(peak_x, 850);

    // Each gun stands on its own plateau, which reaches 20 columns past it.
    EXPECT_GE(game.gun_x[1], 20);
    EXPECT_LE(game.gun_x[1], 380);
    EXPECT_GE(game.gun_x[2], 620);
    EXPECT_LE(game.gun_x[2], 980);
    for (int x = 1; x <= game.gun_x[1] + 20; ++x) ASSERT_EQ(terrain[x], game.gun_y[1]) << x;
    for (int x = game.gun_x[2] - 20; x <= 1000; ++x) ASSERT_EQ(terrain[x], game.gun_y[2]) << x;

    EXPECT_NE(game.wind, 0);
    EXPECT_GE(game.wind, -50);
    EXPECT_LE(game.wind, 50);
  }
}

TEST_F(scene_test, random_draws_come_in_the_game_s_order) {
  seed_random(12345);
  build_scene();

  // The same draws by hand from the same seed.
  seed_random(12345);
  int gun_y1, gun_y2;
  do {
    gun_y1 = random_int(25, 800);
    gun_y2 = random_int(25, 800);
  } while (std::abs(gun_y1 - gun_y2) <= 100);
  int left_foot = random_int(150, 400);
  int right_foot = random_int(600, 850);
  int peak_x = random_int(left_foot + 20, right_foot - 20);
  int peak_height = random_int(std::max(gun_y1, gun_y2) + 10, 970);
  struct star {
    int x, y, colour;
  };
  std::vector<star> stars;
  for (int i = 1; i <= 150; ++i) {
    for (int c = 5; c <= 9; ++c) {
      int x = random_int(1, 1000);
      int y = random_int(std::min(gun_y1, gun_y2), 1000);
      stars.push_back({x, y, c});
    }
  }
  int moon_x = random_int(50, 950);
  int moon_y = random_int(std::max(gun_y1, gun_y2), 975);
  int gun_x1 = random_int(20, left_foot - 20);
  int gun_x2 = random_int(right_foot + 20, 980);
  int wind;
  do {
    wind = random_int(-50, 50);
  } while (wind == 0);

  EXPECT_EQ(game.gun_y[1], gun_y1);
  EXPECT_EQ(game.gun_y[2], gun_y2);
  EXPECT_EQ(game.terrain[left_foot], gun_y1);
  EXPECT_EQ(game.terrain[right_foot], gun_y2);
  EXPECT_EQ(game.terrain[peak_x], peak_height);
  EXPECT_EQ(game.gun_x[1], gun_x1);
  EXPECT_EQ(game.gun_x[2], gun_x2);
  EXPECT_EQ(game.wind, wind);

  // The stars stand where x was drawn before y: nearly all of those clear
  // of the ground and the moon still show their colour (a later star may
  // cover one).
  const std::uint32_t star_rgb[10] = {0, 0, 0, 0, 0, 0xAA00AA, 0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF};
  std::vector<std::uint32_t> frame;
  render_frame(frame, false);
  int clear = 0, shown = 0;
  for (const star& s : stars) {
    bool near_moon = std::abs(s.x - moon_x) < 130 && std::abs(s.y - moon_y) < 300;
    if (near_moon || s.y < game.terrain[s.x] + 40 || s.y > 990 || s.x < 20 || s.x > 980) continue;
    ++clear;
    long px = std::lrint(10 + s.x * 0.62);
    long py = std::lrint(348 - s.y * 0.277);
    if (frame[py * 640 + px] == star_rgb[s.colour]) ++shown;
  }
  ASSERT_GT(clear, 100);
  EXPECT_GT(shown, clear * 9 / 10);
}

TEST_F(scene_test, the_panel_shows_wind_set_and_round) {
  bool seen_left = false, seen_right = false, seen_one_digit = false;
  for (int build = 0; build < 50; ++build) {
    build_scene();
    std::string strength = panel_text(2, 36, 2);
    int arrow = char_at(2, 43);
    int w = std::abs(game.wind);
    EXPECT_EQ(strength, (w < 10 ? " " : "") + std::to_string(w)) << game.wind;
    EXPECT_EQ(arrow, game.wind < 0 ? 17 : 16) << game.wind;
    seen_left |= game.wind < 0;
    seen_right |= game.wind > 0;
    seen_one_digit |= w < 10;
  }
  EXPECT_TRUE(seen_left && seen_right && seen_one_digit);

  game.set_number = 100;
  game.round_number = 7;
  build_scene();
  EXPECT_EQ(panel_text(5, 7, 4), "%100");
  EXPECT_EQ(panel_text(5, 16, 2), " 7");
}

TEST_F(scene_test, the_moon_wanes_by_a_step_a_round_and_replays_keep_the_phase) {
  struct mode_case {
    int mode;
    float step;
  };
  for (const mode_case& m : {mode_case{9, 4}, mode_case{12, 4.5f}}) {
    SCOPED_TRACE(m.mode);
    battle_viewport(m.mode, m.step);
    for (int set = 1; set <= 2; ++set) {
      for (int round = 1; round <= 10; ++round) {
        float expected = 44 - (round - 1) * m.step;
        game.round_number = round;
        game.reset_scene_requested = false;
        build_scene();
        EXPECT_EQ(game.moon_shadow_offset, expected) << "round " << round;
        // A replay of rounds 1, 4 and 10 after F2.
        if (round == 1 || round == 4 || round == 10) {
          game.reset_scene_requested = true;
          build_scene();
          EXPECT_EQ(game.moon_shadow_offset, expected) << "replayed round " << round;
        }
      }
    }
  }
}

TEST_F(scene_test, the_picture_has_ground_guns_and_a_moon_that_goes_dark) {
  const std::uint32_t cyan = 0x00AAAA, red = 0xAA0000, bright_green = 0x55FF55;
  build_scene();
  EXPECT_GT(pixels_of(cyan), 100);  // the crescent
  EXPECT_GT(pixels_of(red), 40);    // player 1's gun
  // The ground fills only what lies under the ground line: the sky above
  // the left plateau, up to the viewport's first column, stays dark.
  EXPECT_GT(pixels_of(bright_green), 20000);
  EXPECT_LT(pixels_of(bright_green), 620 * 278 * 9 / 10);
  std::vector<std::uint32_t> frame;
  render_frame(frame, false);
  EXPECT_NE(frame[(348 - 1) * 640 + 10], 0u) << "under the ground, first column";
  EXPECT_NE(frame[72 * 640 + 10], bright_green) << "top of the sky, first column";

  // Round 10 in mode 9: the shadow (offset 8) covers the whole moon.
  game.moon_shadow_offset = 12;
  game.round_number = 10;
  build_scene();
  EXPECT_EQ(game.moon_shadow_offset, 8);
  EXPECT_EQ(pixels_of(cyan), 0);
}

}  // namespace
