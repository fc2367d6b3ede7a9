// A fresh machine and a fresh game state for every console and mouse test.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/game_state.h"
#include "hosts/headless/headless.h"

class console_test : public testing::Test {
 protected:
  void SetUp() override { fresh_machine(); }

  static void fresh_machine() {
    headless_reset();
    start_fresh();
  }

  static void script(const std::vector<std::string>& lines) { headless_add_script(lines); }

  static int tones_at(double frequency_hz) {
    int count = 0;
    for (const played_tone& played : headless_tones())
      if (played.frequency_hz == frequency_hz) ++count;
    return count;
  }
};
