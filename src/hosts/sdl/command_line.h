// The window host's command line: the rows every host shares
// (hosts/common/host_options.h) and the window's own, one table.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/common/host_options.h"

struct window_options : shared_options {
  std::optional<bool> full_screen;  // --fullscreen / --window; unset: as the window was left
  int scale = 0;                    // --scale N: a window of 640N x 480N; 0: as the window was left
  bool user_data = false;           // --user-data: the user's data folder, unless --dir names one
  std::string script;               // --script FILE: the game played by a script, as cannonix-headless plays it
  bool virtual_clock = false;       // --virtual-clock: the script's time passes at once, as in cannonix-headless
  double max_seconds = 1e300;       // --max-seconds S: the run ends (code 2) after S seconds
  online_options online;            // --host, --join, --watch, --broker: a set with a friend's machine
  std::string record_file;          // --record FILE: the run's replay kept there
  std::string replay_file;          // --replay FILE: played back instead of taking input
  bool keep_replays = true;         // --no-replays: the last runs' replays are not kept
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
// "1.2", as a replay names the game that recorded it
std::string game_version();
