// A fresh game in an empty directory of its own, with helpers to read the
// text screen and the files the front screens leave behind.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <string>

#include "core/game_state.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"
#include "support/scratch_directory.h"

// A run of text expected on the screen, all in one pair of colours.
struct cell_text {
  int row, column;
  std::string text;
  int fg, bg;
};

class screens_test : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_fresh();
  }

  static void script(std::initializer_list<const char*> lines) {
    for (const char* line : lines) headless_add_script_line(line);
  }

  static std::string text_at(int row, int column, int length) {
    std::string text;
    for (int c = column; c < column + length; ++c) text += static_cast<char>(char_at(row, c));
    return text;
  }

  static int colors(int fg, int bg) { return fg + 16 * bg; }

  // Every cell of the text from (row, column) shows it in fg on bg.
  static testing::AssertionResult shows(int row, int column, const std::string& text, int fg, int bg) {
    if (text_at(row, column, static_cast<int>(text.size())) != text)
      return testing::AssertionFailure() << "(" << row << "," << column << ") shows \""
                                         << text_at(row, column, static_cast<int>(text.size())) << "\" not \""
                                         << text << "\"";
    for (int i = 0; i < static_cast<int>(text.size()); ++i)
      if (cell_attribute(row, column + i) != colors(fg, bg))
        return testing::AssertionFailure() << "(" << row << "," << column + i << ") has colours "
                                           << cell_attribute(row, column + i) << " not " << colors(fg, bg);
    return testing::AssertionSuccess();
  }

  static bool exists(const std::string& name) { return std::filesystem::exists(name); }

 private:
  scratch_directory directory_;
};

inline std::string chars(int code, int count = 1) { return std::string(count, static_cast<char>(code)); }
