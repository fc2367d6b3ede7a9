// Shared by the records tests: a fresh game in a fresh, empty directory, and
// history files written and read as raw bytes, independently of the game's
// own record code.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/mouse.h"
#include "core/game_state.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "records/history_file.h"
#include "support/history_bytes.h"
#include "support/scratch_directory.h"

inline std::string screen_text(int row, int column, int length) {
  std::string text;
  for (int c = column; c < column + length; ++c) text += static_cast<char>(char_at(row, c));
  return text;
}

inline int tones_of(double frequency_hz) {
  int count = 0;
  for (const played_tone& t : headless_tones()) count += t.frequency_hz == frequency_hz;
  return count;
}

class records_test : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_fresh();
  }

  void TearDown() override { close_history(); }

  // The battle screen in VGA mode with the mouse driver answering, as after a set.
  void use_battle_screen() {
    set_graphics_mode(12);
    game.video_mode = 12;
    mouse_init();
  }

  void write_history(const std::vector<stored_record>& records) { write_bytes("Cannonix.Dat", history_bytes(records)); }
  std::string history() { return read_bytes("Cannonix.Dat"); }

 private:
  scratch_directory directory_;
};
