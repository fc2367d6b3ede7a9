// The battlefield generated for each round: its shape over many draws, the
// moon's phase from round to round, the panel figures and the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "battle/scene.h"
#include "core/game_state.h"
#include "fresh_battle.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class scene_test : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_battle_fresh();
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

// 64-bit FNV-1a: a short fingerprint of a long text or picture.
std::uint64_t digest(const std::string& bytes) {
  std::uint64_t hash = 0xCBF29CE484222325u;
  for (const char c : bytes) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001B3u;
  return hash;
}

// The scene's lines as the state dump writes them: the guns, the wind, the
// moon and the ground.
std::string scene_in_state_dump() {
  std::string scene;
  for (const char* name : {"gun_x", "gun_y"}) {
    for (int p = 1; p <= 2; ++p) {
      const int value = std::string(name) == "gun_x" ? game.gun_x[p] : game.gun_y[p];
      scene += std::string(name) + "." + std::to_string(p) + "=" + std::to_string(value) + "\n";
    }
  }
  scene += "wind=" + std::to_string(game.wind) + "\n";
  char moon[32];
  std::snprintf(moon, sizeof moon, "%.9g", static_cast<double>(game.moon_shadow_offset));
  scene += "moon_shadow_offset=" + std::string(moon) + "\n";
  scene += "terrain=";
  for (int x = 1; x <= 1000; ++x) scene += (x == 1 ? "" : " ") + std::to_string(game.terrain[x]);
  return scene + "\n";
}

// The battlefield as colour attributes, pixel by pixel.
std::string picture_attributes() {
  std::string picture;
  for (int y = 0; y < frame_height(); ++y)
    for (int x = 0; x < frame_width(); ++x) picture += static_cast<char>(pixel_attribute(x, y));
  return picture;
}

// Battlefields as seeds have always made them: every draw in its order and
// every height and pixel as the game computes them. The figures say where a
// change shows first; the two digests hold everything else (the whole ground
// and the picture, stars and moon included).
TEST_F(scene_test, a_catalogue_of_seeds_builds_the_same_battlefields) {
  struct scene_case {
    std::uint64_t seed;
    int mode;
    int round;
    int gun_y1, gun_y2, gun_x1, gun_x2, wind;
    std::uint64_t scene_digest, picture_digest;
  };
  const scene_case cases[] = {
      {1, 9, 1, 570, 428, 92, 955, -50, 0xADE9BA18D7FBB165u, 0xEDC7B15D9044BBCFu},
      {2, 9, 1, 104, 588, 65, 972, -49, 0xDCEA4E8899B176EDu, 0x3E060339ECB6F3F4u},
      {3, 9, 1, 194, 439, 141, 783, -28, 0x6E4CCC527F4FCAC9u, 0xE37444198E95250Au},
      {42, 9, 1, 90, 319, 245, 878, 8, 0xEDFC34808925CFA2u, 0x531967EE3324B084u},
      {1000, 9, 1, 627, 72, 178, 828, 40, 0x31E861C1B8C598B4u, 0xA84A84EAD3D9C974u},
      {4294967296, 9, 1, 493, 656, 91, 836, 36, 0xC05F389A5DB10357u, 0xC83E2A9FF104D266u},
      {7, 12, 1, 568, 241, 291, 883, 34, 0xF57F1C04AB2D3E4Du, 0xC3E96EA5705E0AD0u},
      {86399, 12, 6, 731, 619, 206, 868, -22, 0x061D0F79D49E9166u, 0xB54390A991867CE0u},
  };
  for (const scene_case& c : cases) {
    SCOPED_TRACE(testing::Message() << "seed " << c.seed << ", mode " << c.mode);
    battle_viewport(c.mode, c.mode == 9 ? 4 : 4.5f);
    game.round_number = c.round;
    // The phase the round before left.
    game.moon_shadow_offset = 44 - (c.round - 2) * game.moon_shadow_step;
    headless_set_seed(c.seed);
    seed_random(0);  // the seed the host imposes
    build_scene();
    EXPECT_EQ(game.gun_y[1], c.gun_y1);
    EXPECT_EQ(game.gun_y[2], c.gun_y2);
    EXPECT_EQ(game.gun_x[1], c.gun_x1);
    EXPECT_EQ(game.gun_x[2], c.gun_x2);
    EXPECT_EQ(game.wind, c.wind);
    EXPECT_EQ(digest(scene_in_state_dump()), c.scene_digest);
    EXPECT_EQ(digest(picture_attributes()), c.picture_digest);
  }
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
