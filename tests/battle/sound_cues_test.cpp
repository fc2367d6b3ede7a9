// The three signal cues: their exact tones, their lengths, and silence when
// sound is off.
#include <gtest/gtest.h>

#include <vector>

#include "console/sound_cues.h"
#include "core/game_state.h"
#include "fresh_battle.h"
#include "hosts/headless/headless.h"
#include "platform/host.h"

namespace {

struct cue_case {
  const char* name;
  void (*play)();
  std::vector<played_tone> tones;  // start is ignored
  // Equals the sum of the tone lengths, for example 1 + 2 + 4 = 7 for the failure cue.
  double total_ticks;
};

const std::vector<cue_case>& cue_cases() {
  static const std::vector<cue_case> cases = {
      {"rising", play_rising_cue, {{0, 1000, 0.5}, {0, 2000, 0.5}, {0, 3000, 0.5}}, 1.5},
      {"beep", play_beep_cue, {{0, 400, 0.2}}, 0.2},
      {"failure", play_failure_cue, {{0, 150, 1}, {0, 32000, 2}, {0, 110, 4}}, 7},
  };
  return cases;
}

class sound_cue_test : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_battle_fresh();
  }
};

TEST_F(sound_cue_test, each_cue_plays_its_tones_back_to_back) {
  for (const cue_case& cue : cue_cases()) {
    SCOPED_TRACE(cue.name);
    // Each cue needs a reset of its own: the recorded tones are compared as a complete list and
    // their starts are measured from zero.
    headless_reset();
    start_battle_fresh();
    game.sound_on = true;
    cue.play();
    const std::vector<played_tone>& played = headless_tones();
    // A fatal check, because the loop below indexes cue.tones by the number of tones played.
    ASSERT_EQ(played.size(), cue.tones.size());
    // Running length in timer ticks. Divided by 18.2 ticks per second it gives the next start, so
    // the second rising tone is due at 0.5 / 18.2, about 0.0275.
    double ticks = 0;
    for (std::size_t i = 0; i < played.size(); ++i) {
      EXPECT_EQ(played[i].frequency_hz, cue.tones[i].frequency_hz);
      EXPECT_DOUBLE_EQ(played[i].ticks, cue.tones[i].ticks);
      // Each tone starts where the one before it ends.
      EXPECT_NEAR(played[i].start, ticks / 18.2, 1e-9);
      ticks += played[i].ticks;
    }
    EXPECT_DOUBLE_EQ(ticks, cue.total_ticks);
  }
}

TEST_F(sound_cue_test, with_sound_off_every_cue_is_silent_and_returns_at_once) {
  game.sound_on = false;
  for (const cue_case& cue : cue_cases()) cue.play();
  EXPECT_TRUE(headless_tones().empty());
  // The clock was reset in SetUp, so a reading of 0 shows that no cue waited out its tones.
  EXPECT_EQ(host_now(), 0);
}

}  // namespace
