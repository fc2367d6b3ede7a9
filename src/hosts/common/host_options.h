// The options of the hosts: one table of rows (name, value, help, what it
// sets), the rows every host shares (seed, clock, computer, level,
// no-sound, no-mouse, dir) and each host's own beside them, read the same
// way from a command line and from the page's query.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

struct option_row {
  std::string name;             // without its dashes: "seed"
  const char* value = nullptr;  // what it takes, for the help ("N"); nullptr: a flag
  const char* help = "";
  // Stores the value (a flag's is ""); false, with what is wrong ("needs a
  // whole number"), for a value it cannot take.
  std::function<bool(const std::string& value, std::string& problem)> apply;
  bool ends_reading = false;  // --help, --version: what follows is not read
};

// What the shared rows set.
struct shared_options {
  std::optional<std::uint64_t> seed;        // --seed N: the random source's seed instead of the clock
  std::optional<std::array<int, 6>> clock;  // --clock: year, month, day, hour, minute, second
  std::string computer;                     // --computer 1|2|both; empty: nobody
  std::string level;                        // --level easy|fair|sharp; empty: fair
  bool sound = true;                        // --no-sound
  bool mouse = true;                        // --no-mouse
  std::string directory;                    // --dir; empty: where the program was started
};

// The shared rows; a host without a folder of its own (the page) leaves out --dir.
std::vector<option_row> shared_option_rows(shared_options& options, bool with_folder = true);

// What the online rows set: a set with a friend on another machine.
struct online_options {
  bool host = false;         // --host: make a match and wait for the friend
  std::string join;          // --join CODE
  std::string watch;         // --watch CODE
  std::string broker;        // --broker URL; empty: CANNONIX_BROKER, else mqtt://127.0.0.1:1883
  int timeout_seconds = 60;  // --online-timeout S: how long the set waits for a player who is away
  bool any() const { return host || !join.empty() || !watch.empty(); }
};

// --host, --join, --watch, --broker and --online-timeout, for the window and the headless host.
std::vector<option_row> online_option_rows(online_options& options);
// What is wrong with them together ("" when nothing): one way into a set at
// most, --broker only with one, and a watcher plays no side.
std::string online_options_problem(const online_options& options, const shared_options& shared);
// The broker to use: --broker, else $CANNONIX_BROKER, else the local one.
std::string online_broker(const online_options& options);

// --max-seconds S, for the hosts that play scripts.
option_row max_seconds_row(double& seconds);

struct options_read {
  bool ok = true;
  // The first thing wrong, naming the option as the reader shows names
  // ("--seed needs a whole number"); unknown_option is set when it was an
  // option no row has (its name as written, without dashes).
  std::string problem;
  std::string unknown_option;
  std::vector<std::string> operands;     // the arguments that are not options ("-" is one)
  const option_row* ended_by = nullptr;  // the row that ended the reading
};

// "--name value" and "--name=value" give an option its value; a flag takes
// none, or "1" or "true". Names are shown in messages after `shown_prefix`
// ("--" on a command line, nothing on the page). After the rows, the shared
// options are checked together (--level needs --computer).
options_read read_options(const std::vector<option_row>& rows, const std::vector<std::string>& arguments,
                          const shared_options& shared, const std::string& shown_prefix = "--");

// The page's query read with the rows: names shown without dashes.
options_read read_query(const std::vector<option_row>& rows, const std::string& query, const shared_options& shared);

// The help: a line for each row, the explanations in one column.
std::string options_help(const std::vector<option_row>& rows);

// The page's query ("?seed=7&no-sound&clock=2000-01-01+12:00:00") as the
// arguments of a command line ("--seed=7", "--no-sound", ...).
std::vector<std::string> query_arguments(const std::string& query);

// --seed N: a whole number, digits only (no sign, no blanks).
bool parse_seed_option(const std::string& text, std::uint64_t& seed);

// --clock "YYYY-MM-DD HH:MM:SS": a real date and time of day; parts gets
// year, month, day, hour, minute, second.
bool parse_clock_option(const std::string& text, int (&parts)[6]);
