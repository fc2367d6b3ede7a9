// The window host's command line: what each option sets, and which lines
// are refused.
#include <gtest/gtest.h>

#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/sdl/command_line.h"

namespace {

using action = command_line_action;

struct line_case {
  std::vector<std::string> arguments;
  action expected;
  // What the options hold afterwards, as "full scale dir seed sound mouse",
  // or the start of the problem for a usage error.
  std::string result;
};

std::string summary(const window_options& o) {
  const std::string full = o.full_screen ? (*o.full_screen ? "full" : "window") : "-";
  const std::string seed = o.seed ? std::to_string(*o.seed) : "-";
  return full + " " + std::to_string(o.scale) + " " + (o.directory.empty() ? "-" : o.directory) + " " + seed + " " +
         (o.sound ? "sound" : "quiet") + " " + (o.mouse ? "mouse" : "keys") + (o.user_data ? " data" : "");
}

const line_case line_cases[] = {
    {{}, action::run, "- 0 - - sound mouse"},
    {{"--fullscreen"}, action::run, "full 0 - - sound mouse"},
    {{"--fullscreen", "--window"}, action::run, "window 0 - - sound mouse"},
    {{"--window", "--fullscreen"}, action::run, "full 0 - - sound mouse"},
    {{"--scale", "3"}, action::run, "- 3 - - sound mouse"},
    {{"--scale=2", "--dir=/tmp/game"}, action::run, "- 2 /tmp/game - sound mouse"},
    {{"--dir", "my games", "--seed", "42"}, action::run, "- 0 my games 42 sound mouse"},
    {{"--seed", "18446744073709551615"}, action::run, "- 0 - 18446744073709551615 sound mouse"},
    {{"--seed=0", "--no-sound", "--no-mouse"}, action::run, "- 0 - 0 quiet keys"},
    {{"--user-data"}, action::run, "- 0 - - sound mouse data"},
    {{"--help"}, action::help, ""},
    {{"--scale", "2", "--help", "--bogus"}, action::help, ""},  // help ends the reading
    {{"--version"}, action::version, ""},
    {{"--bogus"}, action::usage_error, "unknown option --bogus"},
    {{"-h"}, action::usage_error, "unknown option -h"},
    {{"game.cfg"}, action::usage_error, "unexpected argument game.cfg"},
    {{"--scale"}, action::usage_error, "--scale needs a value"},
    {{"--scale", "0"}, action::usage_error, "--scale needs a whole number from 1 to 16"},
    {{"--scale", "17"}, action::usage_error, "--scale needs"},
    {{"--scale", "2x"}, action::usage_error, "--scale needs"},
    {{"--scale=-1"}, action::usage_error, "--scale needs"},
    {{"--seed", "-5"}, action::usage_error, "--seed needs a whole number"},
    {{"--seed", "18446744073709551616"}, action::usage_error, "--seed needs"},
    {{"--seed="}, action::usage_error, "--seed needs"},
    {{"--dir="}, action::usage_error, "--dir needs a folder"},
    {{"--no-sound=yes"}, action::usage_error, "--no-sound takes no value"},
    {{"--fullscreen", "--bogus"}, action::usage_error, "unknown option --bogus"},
    {{"--computer", "3"}, action::usage_error, "--computer needs 1, 2 or both"},
    {{"--level=hard"}, action::usage_error, "--level needs easy, fair or sharp"},
};

TEST(command_line, the_computer_options_choose_its_sides_and_level) {
  const command_line line = parse_command_line({"--level", "sharp", "--computer=2"});
  ASSERT_EQ(line.action, action::run);
  EXPECT_FALSE(line.options.computer.plays[1]);
  EXPECT_TRUE(line.options.computer.plays[2]);
  EXPECT_EQ(line.options.computer.level[2], computer_level::sharp);
  EXPECT_FALSE(computer_plays(2));  // the run's own choice is the host's to make
  const command_line both = parse_command_line({"--computer", "both"});
  EXPECT_TRUE(both.options.computer.plays[1] && both.options.computer.plays[2]);
  EXPECT_EQ(both.options.computer.level[1], computer_level::fair);
}

TEST(command_line, options_set_what_they_name_and_bad_lines_are_refused) {
  for (const line_case& c : line_cases) {
    std::string shown;
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const command_line line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.expected);
    if (c.expected == action::run) {
      EXPECT_EQ(summary(line.options), c.result);
    } else if (c.expected == action::usage_error) {
      EXPECT_EQ(line.problem.rfind(c.result, 0), 0u) << line.problem;
    }
  }
}

TEST(command_line, the_usage_names_every_option) {
  const std::string usage = usage_text();
  EXPECT_EQ(usage.rfind("usage: cannonix [OPTION]...\n", 0), 0u);
  for (const char* option :
       {"--help", "--version", "--fullscreen", "--window", "--scale N", "--dir DIR", "--user-data", "--seed N",
        "--no-sound", "--no-mouse", "--computer 1|2|both", "--level easy|fair|sharp"}) {
    EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
  // The explanations stand in one column, also beside the longest option.
  std::istringstream lines(usage);
  std::set<std::size_t> columns;
  for (std::string line; std::getline(lines, line);) {
    if (line.rfind("  --", 0) == 0) columns.insert(line.find_first_not_of(' ', line.find("  ", 2)));
  }
  EXPECT_EQ(columns.size(), 1u) << usage;
  EXPECT_EQ(version_text_line().rfind("cannonix 1.", 0), 0u);
}

}  // namespace
