// A fresh game on the battle screen, for the tests of the battle screen,
// turns, statistics and the set flow.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "console/mouse.h"
#include "core/game_state.h"
#include "fresh_battle.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

// The text shown from (row, column), length characters long.
inline std::string screen_text(int row, int column, int length) {
  // Codes above 127 pass through char, so expected text must be built with the same cast to
  // compare equal.
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(char_at(row, c));
  return text;
}

// The low four bits of an attribute are the foreground: 0x1E gives 14.
inline int foreground_at(int row, int column) { return cell_attribute(row, column) % 16; }

inline std::vector<double> tone_frequencies() {
  std::vector<double> frequencies;
  for (const played_tone& t : headless_tones()) frequencies.push_back(t.frequency_hz);
  return frequencies;
}

inline void add_script(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) headless_add_script_line(line);
}

inline void add_repeated(const std::string& line, int times) {
  for (int i = 0; i < times; ++i) headless_add_script_line(line);
}

class battle_screen_fixture : public testing::Test {
 protected:
  void SetUp() override { start_battle(true, 12); }

  // Tests call this again to change the mouse or the mode, since SetUp has already started a
  // battle with the defaults.
  void start_battle(bool with_mouse, int video_mode) {
    headless_reset();
    headless_set_mouse_installed(with_mouse);
    start_battle_fresh();
    // The settings come after the fresh start, which would clear the names, and before the screen
    // setup, which draws names and speed from them.
    game.video_mode = video_mode;
    game.sound_on = true;
    game.game_speed = 50;
    game.player_name[1] = "Alice";
    game.player_name[2] = "Bob";
    mouse_init();
    setup_battle_screen();
  }
};
