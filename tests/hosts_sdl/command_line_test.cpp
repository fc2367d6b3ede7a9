// The hosts' options: the rows every host shares, read alike by the window,
// cannonix-headless and the page; then the window's own.
#include <gtest/gtest.h>

#include <cstdio>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "hosts/common/host_options.h"
#include "hosts/headless/headless_options.h"
#include "hosts/sdl/command_line.h"

namespace {

using action = command_line_action;

// The arguments are the words after the program's name, so an empty list stands for a bare start.
// How the result is compared depends on the expected action: whole for a run, as the start of the
// problem for a usage error, and not at all for help and version, whose rows leave it empty.
struct line_case {
  std::vector<std::string> arguments;
  action expected;
  // What the options hold afterwards, as "full scale dir seed sound mouse",
  // or the start of the problem for a usage error.
  std::string result;
};

// The first six words are always there, with "-" for an option that was not given; the later ones
// appear only when set. So {"--scale=2", "--dir=/tmp/game"} becomes "- 2 /tmp/game - sound mouse".
// A scale of 0 means that no --scale was given.
std::string summary(const window_options& o) {
  // The option has three states, so the outer test asks whether either switch was given before the
  // inner one reads which.
  const std::string full = o.full_screen ? (*o.full_screen ? "full" : "window") : "-";
  const std::string seed = o.seed ? std::to_string(*o.seed) : "-";
  // The shared options have their own table below.
  return full + " " + std::to_string(o.scale) + " " + (o.directory.empty() ? "-" : o.directory) + " " + seed + " " +
         (o.sound ? "sound" : "quiet") + " " + (o.mouse ? "mouse" : "keys") + (o.user_data ? " data" : "") +
         (o.record_file.empty() ? "" : " record=" + o.record_file) +
         (o.replay_file.empty() ? "" : " replay=" + o.replay_file) + (o.keep_replays ? "" : " unkept");
}

// Run rows are compared whole, so a word added to every summary has to be added to each of them.
// Pairs of rows stand on both sides of a limit: the largest seed, 18446744073709551615, is taken
// and the next number refused. With --fullscreen and --window together, the later one wins.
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
    {{"--no-sound=yes"}, action::usage_error, "--no-sound takes 1, true or no value, not \"yes\""},
    {{"--virtual-clock"}, action::usage_error, "--virtual-clock needs --script"},
    {{"--max-seconds", "5"}, action::usage_error, "--max-seconds needs --script"},
    {{"--script="}, action::usage_error, "--script needs a file"},
    {{"--fullscreen", "--bogus"}, action::usage_error, "unknown option --bogus"},
    {{"--computer", "3"}, action::usage_error, "--computer needs 1, 2 or both"},
    {{"--level=hard"}, action::usage_error, "--level needs easy, fair or sharp"},
    {{"--record", "set.cxr", "--no-replays"}, action::run, "- 0 - - sound mouse record=set.cxr unkept"},
    {{"--replay=set.cxr", "--dir", "empty"}, action::run, "- 0 empty - sound mouse replay=set.cxr"},
    {{"--record", "a.cxr", "--replay", "b.cxr"}, action::usage_error, "--record and --replay do not go together"},
    {{"--replay="}, action::usage_error, "--replay needs a file"},
    {{"--record"}, action::usage_error, "--record needs a value"},
};

// The shared rows, one option (and its value, or none) at a time, in every
// host: what they set, or the problem, with {} where a host shows the
// dashes of a name ("--" on a command line, nothing on the page).
struct shared_case {
  // A vector keeps the order, which a row may want to vary, as level before computer does. A null
  // value and an empty one differ: {"seed", nullptr} is written "--seed" and needs a value, while
  // {"seed", ""} is written "--seed=" and needs a whole number.
  std::vector<std::pair<std::string, const char*>> options;  // name, value (nullptr: a flag without one)
  std::string expected;                                      // "ok: ..." as summarised below, or the problem
  // A row that sets this to false needs its unknown option first, because the page's answer is
  // checked against the first name.
  bool page_has_it = true;                                   // false: the page has no such option
};

// Only what differs from the defaults is added, so no options at all give "ok:". The order is
// fixed here and not by the arguments: level before computer on the line still reads "computer=1
// level=easy". The window's options are passed in as well, so they must convert to the shared
// ones.
std::string shared_summary(const shared_options& o) {
  std::string text = "ok:";
  if (o.seed) text += " seed=" + std::to_string(*o.seed);
  if (o.clock) {
    text += " clock=";
    // Each part is followed by a dot, the last one too, and has no leading zeros: 2024-02-29
    // 00:00:00 gives "2024.2.29.0.0.0.".
    for (const int part : *o.clock) text += std::to_string(part) + ".";
  }
  if (!o.computer.empty()) text += " computer=" + o.computer;
  if (!o.level.empty()) text += " level=" + o.level;
  if (!o.sound) text += " quiet";
  if (!o.mouse) text += " keys";
  if (!o.directory.empty()) text += " dir=" + o.directory;
  return text;
}

std::string with_prefix(std::string text, const std::string& prefix) {
  // The search goes on behind the inserted prefix, so the prefix itself is not searched again.
  // With an empty prefix it goes on at the same place and still ends, since each round takes two
  // characters out of the text.
  for (std::size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + prefix.size())) {
    text.replace(at, 2, prefix);
  }
  return text;
}

// Only the blank and the four characters that have a meaning within a query are escaped; others,
// such as the colons of a clock or the "<b>" of a bad value, go through as they are. Names are not
// passed through here, so those in the table must need no escaping.
std::string query_escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == ' ') {
      out += '+';
    } else if (c == '&' || c == '=' || c == '+' || c == '%') {
      // Room for the percent sign, two hex digits and the closing null: "&" becomes "%26". The
      // cast keeps the number from being negative, which would print more than two digits.
      char code[4];
      std::snprintf(code, sizeof code, "%%%02X", static_cast<unsigned char>(c));
      out += code;
    } else {
      out += c;
    }
  }
  return out;
}

// A row that starts with "ok:" is compared with the summary of the options, and any other with the
// problem. A date must exist in the calendar: 29 February is taken for 2024, a leap year, and
// refused for 2031.
const shared_case shared_cases[] = {
    {{}, "ok:"},
    {{{"seed", "7"}}, "ok: seed=7"},
    {{{"seed", "18446744073709551615"}}, "ok: seed=18446744073709551615"},
    {{{"seed", "-1"}}, "{}seed needs a whole number"},
    {{{"seed", " -1"}}, "{}seed needs a whole number"},  // strtoull alone would skip the blank
    {{{"seed", " 5"}}, "{}seed needs a whole number"},
    {{{"seed", "+5"}}, "{}seed needs a whole number"},
    {{{"seed", "18446744073709551616"}}, "{}seed needs a whole number"},
    {{{"seed", ""}}, "{}seed needs a whole number"},
    {{{"seed", nullptr}}, "{}seed needs a value"},
    {{{"clock", "2031-07-04 23:59:59"}}, "ok: clock=2031.7.4.23.59.59."},
    {{{"clock", "2024-02-29 00:00:00"}}, "ok: clock=2024.2.29.0.0.0."},
    {{{"clock", "2031-02-29 12:00:00"}}, "{}clock needs \"YYYY-MM-DD HH:MM:SS\""},
    {{{"clock", " 2031-07-04 23:59:59"}}, "{}clock needs \"YYYY-MM-DD HH:MM:SS\""},
    {{{"clock", "2031-07-04 24:00:00"}}, "{}clock needs \"YYYY-MM-DD HH:MM:SS\""},
    {{{"computer", "1"}}, "ok: computer=1"},
    {{{"computer", "both"}}, "ok: computer=both"},
    {{{"computer", "3"}}, "{}computer needs 1, 2 or both"},
    {{{"computer", ""}}, "{}computer needs 1, 2 or both"},
    {{{"computer", "2"}, {"level", "sharp"}}, "ok: computer=2 level=sharp"},
    {{{"level", "easy"}, {"computer", "1"}}, "ok: computer=1 level=easy"},
    {{{"computer", "2"}, {"level", "hard"}}, "{}level needs easy, fair or sharp"},
    {{{"level", "sharp"}}, "{}level needs {}computer: the level is the computer's"},
    {{{"no-sound", nullptr}}, "ok: quiet"},
    {{{"no-sound", "1"}}, "ok: quiet"},
    {{{"no-sound", "true"}}, "ok: quiet"},
    {{{"no-sound", "<b>x"}}, "{}no-sound takes 1, true or no value, not \"<b>x\""},
    {{{"no-mouse", nullptr}, {"seed", "3"}}, "ok: seed=3 keys"},
    {{{"no-mouse", "0"}}, "{}no-mouse takes 1, true or no value, not \"0\""},
    {{{"dir", "my games"}}, "ok: dir=my games", false},
    {{{"dir", ""}}, "{}dir needs a folder", false},
    {{{"colour", "red"}}, "unknown option {}colour", false},
};

// The window and cannonix-headless take both "--name value" and "--name=value".
std::vector<std::vector<std::string>> command_lines(const shared_case& c) {
  // Both spellings are built side by side from the same options: {"seed", "7"} gives "--seed" and
  // "7" in one, "--seed=7" in the other.
  std::vector<std::string> separate, joined;
  for (const auto& [name, value] : c.options) {
    joined.push_back("--" + name + (value != nullptr ? std::string("=") + value : ""));
    if (value == nullptr) {
      separate.push_back("--" + name);
    } else if (name.rfind("no-", 0) == 0) {
      separate.push_back(joined.back());  // a flag's value can only be joined: apart, it is an argument
    } else {
      separate.push_back("--" + name);
      separate.push_back(value);
    }
  }
  return {separate, joined};
}

// Each row goes through the window and headless in both spellings and through the page once as a
// query, against one expected text. Only the prefix of the names changes between hosts.
TEST(host_options, every_shared_row_reads_alike_in_every_host) {
  for (const shared_case& c : shared_cases) {
    std::string query;
    for (const auto& [name, value] : c.options) {
      // The first option is led by "?" and later ones by "&", as in "?no-mouse&seed=3". A row
      // without options leaves the query empty.
      query += (query.empty() ? "?" : "&") + name + (value != nullptr ? "=" + query_escaped(value) : "");
    }
    // The rows have no names, so a failure shows the query to tell which one it was.
    SCOPED_TRACE(query);
    const bool ok = c.expected.rfind("ok:", 0) == 0;
    for (const std::vector<std::string>& arguments : command_lines(c)) {
      const command_line window = parse_command_line(arguments);
      EXPECT_EQ(ok ? shared_summary(window.options) : window.problem, with_prefix(c.expected, "--")) << "window";
      // Headless refuses a line without a script, so one is added in front of the row's own
      // arguments.
      std::vector<std::string> with_script = {"play.txt"};
      with_script.insert(with_script.end(), arguments.begin(), arguments.end());
      const headless_command_line headless = parse_headless_command_line(with_script);
      EXPECT_EQ(ok ? shared_summary(headless.shared) : headless.problem, with_prefix(c.expected, "--")) << "headless";
      if (ok) {
        // The script must still be the added one: no value of the row may have been taken for it.
        EXPECT_EQ(headless.script, "play.txt");
      }
    }
    // Made anew for each row, so nothing set by an earlier row remains. The same object goes to
    // the option rows and to the reader.
    shared_options page;
    const options_read read = read_query(shared_option_rows(page, false), query, page);
    if (c.page_has_it) {
      EXPECT_EQ(ok ? shared_summary(page) : read.problem, with_prefix(c.expected, "")) << "page";
    } else {
      EXPECT_FALSE(read.ok);
      EXPECT_EQ(read.unknown_option, c.options[0].first);
    }
  }
}

TEST(host_options, the_page_reads_a_query_as_joined_arguments) {
  // The leading "?" goes, "+" turns into a blank and "%3A" into a colon, and the empty piece
  // between "&&" is dropped. "level=" keeps its equals sign, so an empty value stays different
  // from none.
  EXPECT_EQ(query_arguments("?seed=7&no-sound&clock=2000-01-01+12%3A00%3A00&&level="),
            (std::vector<std::string>{"--seed=7", "--no-sound", "--clock=2000-01-01 12:00:00", "--level="}));
  EXPECT_TRUE(query_arguments("").empty());
  // A value is never taken for an option of its own.
  EXPECT_EQ(query_arguments("no-sound=--seed"), (std::vector<std::string>{"--no-sound=--seed"}));
}

TEST(host_options, headless_has_its_own_rows_and_one_script) {
  // The reading ends at --version, so the unknown option behind it is not reported.
  EXPECT_TRUE(parse_headless_command_line({"--version", "--bogus"}).version);
  EXPECT_TRUE(parse_headless_command_line({"--help"}).help);
  // A lone "-" counts as the script although it starts with a dash.
  EXPECT_EQ(parse_headless_command_line({"--max-seconds=2.5", "-"}).max_seconds, 2.5);
  EXPECT_EQ(parse_headless_command_line({"-"}).script, "-");
  EXPECT_EQ(parse_headless_command_line({}).problem, "no SCRIPT");
  EXPECT_EQ(parse_headless_command_line({"a", "b"}).problem, "only one SCRIPT");
  // The "-1" is read as the option's value and refused as such, not reported as an unknown option.
  EXPECT_EQ(parse_headless_command_line({"--max-seconds", "-1", "a"}).problem,
            "--max-seconds needs a number of seconds");
  EXPECT_EQ(parse_headless_command_line({"--max-seconds", "inf", "a"}).problem,
            "--max-seconds needs a number of seconds");
  EXPECT_EQ(parse_headless_command_line({"--scale", "2", "a"}).problem, "unknown option --scale");
  // How long an online set waits for an absent player: whole seconds, with a way into a set.
  EXPECT_EQ(parse_headless_command_line({"--join", "C", "--online-timeout", "5", "a"}).online.timeout_seconds, 5);
  // Without --online-timeout the wait is 60 seconds.
  EXPECT_EQ(parse_headless_command_line({"--host", "a"}).online.timeout_seconds, 60);
  // 0 and 3601 lie just outside the range at either end; the others are negative, not whole, or
  // empty.
  for (const char* wrong : {"0", "-3", "2.5", "", "3601"}) {
    EXPECT_EQ(parse_headless_command_line({"--host", "--online-timeout", wrong, "a"}).problem,
              "--online-timeout needs whole seconds from 1 to 3600")
        << wrong;
  }
  EXPECT_EQ(parse_headless_command_line({"--online-timeout", "5", "a"}).problem,
            "--online-timeout needs --host, --join or --watch");
  const headless_command_line recorded = parse_headless_command_line({"--record=set.cxr", "a"});
  EXPECT_EQ(recorded.record_file, "set.cxr");
  EXPECT_EQ(parse_headless_command_line({"--replay", "set.cxr", "a"}).replay_file, "set.cxr");
  EXPECT_EQ(parse_headless_command_line({"--record", "x.cxr", "--replay", "set.cxr", "a"}).problem,
            "--record and --replay do not go together");
  const std::string usage = headless_usage_text();
  for (const char* line : {"  --seed N", "  --level easy|fair|sharp", "  --max-seconds S", "  --record FILE", "  --replay FILE",
                           "  after S COMMAND"}) {
    EXPECT_NE(usage.find(line), std::string::npos) << line;
  }
}

TEST(command_line, the_window_plays_a_script_on_its_own_clock_or_the_virtual_one) {
  // The three options are given together because --virtual-clock and --max-seconds are refused
  // without --script.
  const command_line line = parse_command_line({"--script", "play.txt", "--virtual-clock", "--max-seconds=60"});
  ASSERT_EQ(line.action, action::run) << line.problem;
  EXPECT_EQ(line.options.script, "play.txt");
  EXPECT_TRUE(line.options.virtual_clock);
  EXPECT_EQ(line.options.max_seconds, 60);
}

TEST(command_line, options_set_what_they_name_and_bad_lines_are_refused) {
  for (const line_case& c : line_cases) {
    std::string shown;
    // The brackets show where each argument begins and ends, so "[--dir][my games]" cannot be
    // misread as three.
    for (const std::string& a : c.arguments) shown += "[" + a + "]";
    SCOPED_TRACE(shown);
    const command_line line = parse_command_line(c.arguments);
    EXPECT_EQ(line.action, c.expected);
    if (c.expected == action::run) {
      EXPECT_EQ(summary(line.options), c.result);
    } else if (c.expected == action::usage_error) {
      // Only the start has to match, so a row may stop at "--scale needs"; the whole problem is
      // printed on failure.
      EXPECT_EQ(line.problem.rfind(c.result, 0), 0u) << line.problem;
    }
  }
}

TEST(command_line, the_usage_names_every_option) {
  const std::string usage = usage_text();
  EXPECT_EQ(usage.rfind("usage: cannonix [OPTION]...\n", 0), 0u);
  for (const char* option :
       {"--help", "--version", "--fullscreen", "--window", "--scale N", "--dir DIR", "--user-data", "--seed N",
        "--no-sound", "--no-mouse", "--computer 1|2|both", "--level easy|fair|sharp", "--clock \"YYYY-MM-DD HH:MM:SS\"",
        "--script FILE", "--virtual-clock", "--max-seconds S"}) {
    // The two blanks before and the one after make the name match as a whole entry, not as part of
    // a longer one.
    EXPECT_NE(usage.find(std::string("  ") + option + " "), std::string::npos) << option;
  }
  // The explanations stand in one column, also beside the longest option.
  std::istringstream lines(usage);
  std::set<std::size_t> columns;
  for (std::string line; std::getline(lines, line);) {
    // The search for a double blank starts behind the indent, so it finds the gap after the
    // option; the first character past that gap is the explanation's column. Single blanks, as in
    // "--scale N", are passed over. A line without a gap adds npos as a further column and so
    // fails the check below.
    if (line.rfind("  --", 0) == 0) columns.insert(line.find_first_not_of(' ', line.find("  ", 2)));
  }
  // One column means that all option lines agree; a usage without such lines would leave none and
  // fail too.
  EXPECT_EQ(columns.size(), 1u) << usage;
  EXPECT_EQ(version_text_line().rfind("cannonix 1.", 0), 0u);
}

}  // namespace
