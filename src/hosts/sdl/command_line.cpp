/*
 * Turns the program's arguments into a command_line, and the same option table into the usage
 * text. window_rows() builds rows whose handlers write straight into the command_line they were
 * given, so that object has to stay in place while the rows are in use. parse_command_line() lets
 * read_options() run the handlers, then tests combinations that no single row can judge. The first
 * problem found is returned through usage_error() in place of what was read.
 */
#include "hosts/sdl/command_line.h"

#include <cerrno>
#include <cstdint>
#include <cstdlib>

namespace {

// At 16 the window is 10240 x 7680. The limit is also spelled out in the help and the error text
// of --scale, so change them together.
constexpr int largest_scale = 16;

// A whole number from 0 up, digits only.
bool parse_whole(const std::string& text, std::uint64_t& value) {
  // strtoull would accept leading spaces and a sign, and would wrap "-1" to a huge number, so
  // anything but digits is refused first.
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  // strtoull sets errno on overflow but does not clear it on success, so an old error would look
  // like a new one.
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

// The handler keeps line by reference but action by value, since the parameter is gone by the time
// the handler runs.
option_row action_row(const char* name, const char* help, command_line& line, command_line_action action) {
  return option_row{name, nullptr, help,
                    [&line, action](const std::string&, std::string&) {
                      line.action = action;
                      return true;
                    },
                    true};
}

// Both rows write the same field, so the later argument overwrites the earlier. Until one of them
// runs the optional stays unset, which differs from false.
option_row full_screen_row(const char* name, const char* help, command_line& line, bool full) {
  return option_row{name, nullptr, help, [&line, full](const std::string&, std::string&) {
                      line.options.full_screen = full;
                      return true;
                    }};
}

// Refuses an empty value, as in "--record=", and leaves file as it was; an empty name would look
// like an option not given in the later checks.
bool file_value(const std::string& value, std::string& file, std::string& problem) {
  if (value.empty()) {
    problem = "needs a file";
    return false;
  }
  file = value;
  return true;
}

// The window's rows around the shared ones, storing into `line`.
std::vector<option_row> window_rows(command_line& line) {
  // The handlers capture this reference, not a copy.
  window_options& options = line.options;
  std::vector<option_row> rows = {
      action_row("help", "show this help and end", line, command_line_action::help),
      action_row("version", "show the version and end", line, command_line_action::version),
      full_screen_row("fullscreen", "start in full screen", line, true),
      full_screen_row("window", "start in a window", line, false),
      {"scale", "N", "a window of 640N x 480N pixels (1 to 16)",
       [&options](const std::string& value, std::string& problem) {
         std::uint64_t scale = 0;
         // The range is tested on the 64-bit value, before the cast. 4294967297 cast to a 32-bit
         // int first would become 1 and pass.
         if (!parse_whole(value, scale) || scale < 1 || scale > largest_scale) {
           problem = "needs a whole number from 1 to 16";
           return false;
         }
         options.scale = static_cast<int>(scale);
         return true;
       }},
      {"user-data", nullptr, "keep the game's files in $XDG_DATA_HOME/cannonix (a start from the menu)",
       [&options](const std::string&, std::string&) { return options.user_data = true; }},
  };
  for (option_row& row : shared_option_rows(options)) rows.push_back(std::move(row));
  rows.push_back({"script", "FILE",
                  "play the commands of FILE (cannonix-headless's script language; - reads them from standard input)",
                  [&options](const std::string& value, std::string& problem) {
                    return file_value(value, options.script, problem);
                  }});
  rows.push_back({"virtual-clock", nullptr, "with --script: the script's time passes at once, without sleeping",
                  [&options](const std::string&, std::string&) { return options.virtual_clock = true; }});
  rows.push_back(max_seconds_row(options.max_seconds));
  for (option_row& row : online_option_rows(options.online)) rows.push_back(std::move(row));
  rows.push_back({"record", "FILE", "keep the run's replay in FILE, written when the program ends",
                  [&options](const std::string& value, std::string& problem) {
                    return file_value(value, options.record_file, problem);
                  }});
  rows.push_back({"replay", "FILE", "play FILE back (Space pauses, N steps a turn, F runs 4x faster, Esc leaves)",
                  [&options](const std::string& value, std::string& problem) {
                    return file_value(value, options.replay_file, problem);
                  }});
  rows.push_back({"no-replays", nullptr, "keep no replays of the last runs (in $XDG_DATA_HOME/cannonix/replays)",
                  [&options](const std::string&, std::string&) {
                    // Handlers return true for success, so this one cannot return its assignment's
                    // value as the rows that set a flag to true do.
                    options.keep_replays = false;
                    return true;
                  }});
  return rows;
}

// Starts from a fresh command_line, so options read before the error do not reach the caller.
command_line usage_error(const std::string& problem) {
  command_line line;
  line.action = command_line_action::usage_error;
  line.problem = problem;
  return line;
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& arguments) {
  command_line line;
  const std::vector<option_row> rows = window_rows(line);
  const options_read read = read_options(rows, arguments, line.options);
  // Comes before the error and combination checks, so "--record a --replay b --help" still shows
  // the help. The row's handler has already set line.action.
  if (read.ended_by != nullptr) return line;  // --help and --version end here
  if (!read.ok) return usage_error(read.problem);
  if (!read.operands.empty()) return usage_error("unexpected argument " + read.operands[0]);
  // 1e300 is the default and stands for no limit, so a smaller value means that --max-seconds was
  // given. If both options are there without a script, the message names --virtual-clock.
  if (line.options.script.empty() && (line.options.virtual_clock || line.options.max_seconds < 1e300)) {
    return usage_error(std::string(line.options.virtual_clock ? "--virtual-clock" : "--max-seconds") +
                       " needs --script: it counts a script's time");
  }
  if (const std::string problem = online_options_problem(line.options.online, line.options); !problem.empty()) {
    return usage_error(problem);
  }
  if (!line.options.record_file.empty() && !line.options.replay_file.empty()) {
    return usage_error("--record and --replay do not go together");
  }
  // Both being given was refused above, so here at most one of the two is set.
  if ((!line.options.record_file.empty() || !line.options.replay_file.empty()) && line.options.online.any()) {
    return usage_error("--record and --replay do not go with an online set");
  }
  return line;
}

std::string usage_text() {
  // Exists just to give the rows' handlers something to refer to while the help text is built.
  command_line line;
  return "usage: cannonix [OPTION]...\n"
         "The artillery duel in a window. Alt+Enter switches between the window and full screen.\n"
         "The replays of the last 20 runs that played a round are kept in $XDG_DATA_HOME/cannonix/replays.\n"
         "\n" +
         options_help(window_rows(line));
}

// The std::string comes first because two string literals cannot be joined with +.
std::string version_text_line() { return std::string("cannonix ") + CANNONIX_VERSION; }

std::string game_version() { return CANNONIX_VERSION; }
