/*
 * Turns the arguments into one headless_command_line. A table of option rows is built whose
 * handlers store values straight into that object, the shared reader runs the arguments through
 * the table, and the combination that results is then checked. The same table supplies the option
 * list in the usage text.
 */
#include "hosts/headless/headless_options.h"

#include "hosts/common/script_language.h"

namespace {

// The handlers capture `line` by reference, so the object passed in must outlive the returned rows
// and stay where it is while they are used.
std::vector<option_row> headless_rows(headless_command_line& line) {
  std::vector<option_row> rows = {
      {"help", nullptr, "show this help and end",
       [&line](const std::string&, std::string&) { return line.help = true; }, true},
      {"version", nullptr, "show the version and end",
       [&line](const std::string&, std::string&) { return line.version = true; }, true},
  };
  for (option_row& row : shared_option_rows(line.shared)) rows.push_back(std::move(row));
  rows.push_back(max_seconds_row(line.max_seconds));
  rows.push_back({"record", "FILE", "keep the run's replay in FILE, written when the program ends",
                  [&line](const std::string& value, std::string&) {
                    line.record_file = value;
                    return true;
                  }});
  rows.push_back({"replay", "FILE", "play FILE back instead of taking input, with its settings and files",
                  [&line](const std::string& value, std::string&) {
                    line.replay_file = value;
                    return true;
                  }});
  for (option_row& row : online_option_rows(line.online)) rows.push_back(std::move(row));
  return rows;
}

}  // namespace

headless_command_line parse_headless_command_line(const std::vector<std::string>& arguments) {
  headless_command_line line;
  const std::vector<option_row> rows = headless_rows(line);
  const options_read read = read_options(rows, arguments, line.shared);
  // Once an option has ended the reading nothing more is checked: script and problem both stay
  // empty, so help can be shown without a SCRIPT.
  if (read.ended_by != nullptr) return line;
  // The first complaint in this chain wins and leaves script empty: two operands along with
  // --record and --replay report just "only one SCRIPT".
  if (!read.ok) {
    line.problem = read.problem;
  } else if (read.operands.empty()) {
    line.problem = "no SCRIPT";
  } else if (read.operands.size() > 1) {
    line.problem = "only one SCRIPT";
  } else if (!line.record_file.empty() && !line.replay_file.empty()) {
    line.problem = "--record and --replay do not go together";
  } else if (const std::string problem = online_options_problem(line.online, line.shared); !problem.empty()) {
    line.problem = problem;
  } else if (line.online.any() && !line.replay_file.empty()) {
    // An online set may still be recorded; it is playing back that is refused.
    line.problem = "--replay plays no online set";
  } else {
    line.script = read.operands[0];
  }
  return line;
}

std::string headless_usage_text() {
  // The rows need an object to refer to, so a throwaway one is made; nothing is parsed into it.
  headless_command_line line;
  return "usage: cannonix-headless [OPTION]... SCRIPT\n"
         "The game on a virtual clock, played by the commands of SCRIPT ('-': standard input,\n"
         "read a line when it is needed).\n\n" +
         options_help(headless_rows(line)) + "\nThe script's commands, one a line (# starts a comment):\n" +
         script_help_text();
}
