// The window host's command line. Each option is one row of a table in
// command_line.cpp (its name, its value, its line of help and what it sets),
// so that adding one is adding a row and a field here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/computer_choice.h"

struct window_options {
  std::optional<bool> full_screen;    // --fullscreen / --window; unset: as the window was left
  int scale = 0;                      // --scale N: a window of 640N x 480N; 0: as the window was left
  std::string directory;              // --dir: the game's folder; empty: where it was started
  bool user_data = false;             // --user-data: the user's data folder, unless --dir names one
  std::optional<std::uint64_t> seed;  // --seed: the random source's seed instead of the clock
  bool sound = true;                  // --no-sound: no sound device is opened
  bool mouse = true;                  // --no-mouse: no mouse driver is installed
  computer_choice_table computer;     // --computer and --level: the sides the computer plays
};

enum class command_line_action { run, help, version, usage_error };

struct command_line {
  command_line_action action = command_line_action::run;
  window_options options;
  std::string problem;  // what was wrong, for usage_error
};

// The arguments after the program's name. "--name value" and "--name=value"
// both give an option its value; the last of --fullscreen and --window wins;
// --help and --version end the reading where they stand.
command_line parse_command_line(const std::vector<std::string>& arguments);

// The usage and the options with their help, one line each.
std::string usage_text();

// "cannonix 1.2"
std::string version_text_line();
