// The script language the hosts play (cannonix-headless, cannonix --script):
// one command a line, parsed into plain records that a host's script player
// carries out one at a time. Every command is one row of a table: its name,
// its arguments, its line of help and the routine that reads it.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

enum class script_kind {
  key,     // one key press
  type,    // key presses, one character of `text` at a time
  click,   // pointer to a cell, buttons down for `readings` pointer readings
  wait,    // time passes
  screen,  // output commands: write a file ...
  text,
  colors,
  state,
  tones,
  problems,
  expect,  // ... or check the screen,
  echo     // ... or write a line to standard output
};

struct script_command {
  script_kind kind = script_kind::key;
  int line = 0;  // line number in the script, for messages
  int character = 0;
  int scan_code = 0;
  int row = 0;
  int column = 0;
  int buttons = 0;
  int readings = 0;
  double seconds = 0;
  // `after`: an output or check command that runs this many seconds after
  // it is reached, in the middle of the program's waits.
  double after_seconds = -1;  // negative: runs when reached
  std::string text;           // file name, echo text, typed or expected text in code page 437
};

// A line longer than this is refused (a `type` of a million characters still
// fits), and a reader stops keeping a line's characters past it.
constexpr std::size_t longest_script_line = std::size_t{1} << 20;

// Input commands wait for the program to look for input; the others run as
// soon as they are reached.
bool is_input_command(const script_command& command);

// Appends the command of one line (none for a blank line, a # comment or a
// `type` of nothing). False with a message in `error` when the line is not a
// valid command.
bool parse_script_line(const std::string& line, int line_number, std::vector<script_command>& commands,
                       std::string& error);

// The commands with their arguments and help, one line each (for --help).
std::string script_help_text();
