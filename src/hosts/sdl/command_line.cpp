#include "hosts/sdl/command_line.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>

#include "hosts/common/host_options.h"

namespace {

constexpr int largest_scale = 16;

// A whole number from 0 up, digits only.
bool parse_whole(const std::string& text, std::uint64_t& value) {
  if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) return false;
  errno = 0;
  char* end = nullptr;
  value = std::strtoull(text.c_str(), &end, 10);
  return errno == 0 && *end == '\0';
}

struct option_row {
  const char* name;
  const char* value;  // nullptr: the option takes none
  const char* help;
  // Stores the option; false, with the reason, for a value it cannot take.
  bool (*apply)(command_line& line, const std::string& value, std::string& problem);
};

const option_row option_table[] = {
    {"--help", nullptr, "show this help and end",
     [](command_line& line, const std::string&, std::string&) {
       line.action = command_line_action::help;
       return true;
     }},
    {"--version", nullptr, "show the version and end",
     [](command_line& line, const std::string&, std::string&) {
       line.action = command_line_action::version;
       return true;
     }},
    {"--fullscreen", nullptr, "start in full screen",
     [](command_line& line, const std::string&, std::string&) {
       line.options.full_screen = true;
       return true;
     }},
    {"--window", nullptr, "start in a window",
     [](command_line& line, const std::string&, std::string&) {
       line.options.full_screen = false;
       return true;
     }},
    {"--scale", "N", "a window of 640N x 480N pixels (1 to 16)",
     [](command_line& line, const std::string& value, std::string& problem) {
       std::uint64_t scale = 0;
       if (!parse_whole(value, scale) || scale < 1 || scale > largest_scale) {
         problem = "--scale needs a whole number from 1 to 16";
         return false;
       }
       line.options.scale = static_cast<int>(scale);
       return true;
     }},
    {"--dir", "DIR", "the game's folder (its Cannonix.CFG and Cannonix.Dat)",
     [](command_line& line, const std::string& value, std::string& problem) {
       if (value.empty()) {
         problem = "--dir needs a folder";
         return false;
       }
       line.options.directory = value;
       return true;
     }},
    {"--user-data", nullptr, "keep the game's files in $XDG_DATA_HOME/cannonix (a start from the menu)",
     [](command_line& line, const std::string&, std::string&) {
       line.options.user_data = true;
       return true;
     }},
    {"--seed", "N", "seed the random source with N: the battlefields of cannonix-headless --seed N",
     [](command_line& line, const std::string& value, std::string& problem) {
       std::uint64_t seed = 0;
       // Read as the other hosts read it, so that a seed names the same battlefields everywhere.
       if (!parse_seed_option(value, seed)) {
         problem = "--seed needs a whole number";
         return false;
       }
       line.options.seed = seed;
       return true;
     }},
    {"--no-sound", nullptr, "open no sound device (the game keeps its pace)",
     [](command_line& line, const std::string&, std::string&) {
       line.options.sound = false;
       return true;
     }},
    {"--no-mouse", nullptr, "install no mouse driver",
     [](command_line& line, const std::string&, std::string&) {
       line.options.mouse = false;
       return true;
     }},
    {"--computer", "1|2|both", "the computer plays that side (both: a demonstration)",
     [](command_line& line, const std::string& value, std::string& problem) {
       if (choose_computer_players(line.options.computer, value)) return true;
       problem = "--computer needs 1, 2 or both";
       return false;
     }},
    {"--level", "easy|fair|sharp", "how well the computer aims (fair)",
     [](command_line& line, const std::string& value, std::string& problem) {
       if (choose_computer_level(line.options.computer, value)) return true;
       problem = "--level needs easy, fair or sharp";
       return false;
     }},
};

const option_row* find_option(const std::string& name) {
  for (const option_row& row : option_table) {
    if (name == row.name) return &row;
  }
  return nullptr;
}

command_line usage_error(const std::string& problem) {
  command_line line;
  line.action = command_line_action::usage_error;
  line.problem = problem;
  return line;
}

}  // namespace

command_line parse_command_line(const std::vector<std::string>& arguments) {
  command_line line;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    const std::size_t equals = argument.find('=');
    const bool joined = argument.rfind("--", 0) == 0 && equals != std::string::npos;
    const std::string name = joined ? argument.substr(0, equals) : argument;
    const option_row* row = find_option(name);
    if (row == nullptr) {
      return usage_error(argument.rfind("-", 0) == 0 ? "unknown option " + argument
                                                     : "unexpected argument " + argument);
    }
    std::string value;
    if (row->value == nullptr) {
      if (joined) return usage_error(name + " takes no value");
    } else if (joined) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      value = arguments[++i];
    } else {
      return usage_error(name + " needs a value");
    }
    std::string problem;
    if (!row->apply(line, value, problem)) return usage_error(problem);
    if (line.action != command_line_action::run) return line;  // --help and --version end here
  }
  return line;
}

std::string usage_text() {
  std::string text =
      "usage: cannonix [OPTION]...\n"
      "The artillery duel in a window. Alt+Enter switches between the window and full screen.\n"
      "\n";
  const auto left_part = [](const option_row& row) {
    return std::string("  ") + row.name + (row.value != nullptr ? std::string(" ") + row.value : "");
  };
  // The explanations start in one column, two blanks after the longest option.
  std::size_t width = 0;
  for (const option_row& row : option_table) width = std::max(width, left_part(row).size() + 2);
  for (const option_row& row : option_table) {
    std::string left = left_part(row);
    left.resize(width, ' ');
    text += left + row.help + "\n";
  }
  return text;
}

std::string version_text_line() { return std::string("cannonix ") + CANNONIX_VERSION; }
