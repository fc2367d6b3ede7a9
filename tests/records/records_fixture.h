// Shared by the records tests: a fresh game in a fresh, empty directory, and
// history files written and read as raw bytes, independently of the game's
// own record code.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "console/mouse.h"
#include "core/game_state.h"
#include "flow/main_flow.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "records/history_file.h"

struct stored_record {
  std::string name;
  int sets_played, sets_won, rating_average, rating_highest;
};

inline std::string sixteen_bits(int n) {
  unsigned value = static_cast<unsigned>(n) & 0xFFFFu;
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string history_bytes(const std::vector<stored_record>& records) {
  std::string bytes;
  for (const stored_record& r : records) {
    std::string name = r.name.substr(0, 10);
    name.resize(10, ' ');
    bytes += name + sixteen_bits(r.sets_played) + sixteen_bits(r.sets_won) + sixteen_bits(r.rating_average) +
             sixteen_bits(r.rating_highest);
  }
  return bytes;
}

inline void write_bytes(const std::string& file_name, const std::string& bytes) {
  std::ofstream(file_name, std::ios::binary) << bytes;
}

inline std::string read_bytes(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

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
    start_up();
    home_ = std::filesystem::current_path();
    std::string pattern = (std::filesystem::temp_directory_path() / "cannonix-records-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    directory_ = pattern;
    std::filesystem::current_path(directory_);
  }

  void TearDown() override {
    close_history();
    std::filesystem::current_path(home_);
    std::filesystem::remove_all(directory_);
  }

  // The battle screen in VGA mode with the mouse driver answering, as after a set.
  void use_battle_screen() {
    set_graphics_mode(12);
    game.video_mode = 12;
    mouse_init();
  }

  void write_history(const std::vector<stored_record>& records) { write_bytes("Cannonix.Dat", history_bytes(records)); }
  std::string history() { return read_bytes("Cannonix.Dat"); }

 private:
  std::filesystem::path home_;
  std::filesystem::path directory_;
};
