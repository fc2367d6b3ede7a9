// cannonix-headless: the game on a virtual clock, driven by a script.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>

#include "core/computer_choice.h"
#include "flow/main_flow.h"
#include "flow/state_dump.h"
#include "hosts/common/host_options.h"
#include "hosts/headless/headless.h"

namespace {

constexpr int usage_error_code = 3;

constexpr const char* usage_text =
    "usage: cannonix-headless [--help] [--seed N] [--no-mouse] [--clock \"YYYY-MM-DD HH:MM:SS\"]\n"
    "                         [--dir DIR] [--max-seconds S] [--computer 1|2|both]\n"
    "                         [--level easy|fair|sharp] SCRIPT\n"
    "SCRIPT '-' reads the commands from standard input, one when it is needed.\n";

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "cannonix-headless: %s\n%s", problem.c_str(), usage_text);
  std::exit(usage_error_code);
}

const char* value_of(int argc, char** argv, int& i) {
  if (i + 1 >= argc) usage(std::string(argv[i]) + " needs a value");
  return argv[++i];
}

}  // namespace

int main(int argc, char** argv) {
  std::string script_path;
  std::string directory;
  headless_reset();

  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--help") {
      std::fputs(usage_text, stdout);
      return 0;
    }
    if (option == "--seed") {
      std::uint64_t seed = 0;
      if (!parse_seed_option(value_of(argc, argv, i), seed)) usage("--seed needs a whole number");
      headless_set_seed(seed);
    } else if (option == "--no-mouse") {
      headless_set_mouse_installed(false);
    } else if (option == "--clock") {
      int parts[6];
      if (!parse_clock_option(value_of(argc, argv, i), parts)) usage("--clock needs \"YYYY-MM-DD HH:MM:SS\"");
      headless_set_start_clock(parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]);
    } else if (option == "--dir") {
      directory = value_of(argc, argv, i);
    } else if (option == "--max-seconds") {
      const std::string value = value_of(argc, argv, i);
      char* end = nullptr;
      const double seconds = std::strtod(value.c_str(), &end);
      if (value.empty() || *end != '\0' || !(seconds >= 0)) usage("--max-seconds needs a number of seconds");
      headless_set_max_seconds(seconds);
    } else if (option == "--computer") {
      if (!choose_computer_players(value_of(argc, argv, i))) usage("--computer needs 1, 2 or both");
    } else if (option == "--level") {
      if (!choose_computer_level(value_of(argc, argv, i))) usage("--level needs easy, fair or sharp");
    } else if (option.size() > 1 && option[0] == '-' && option != "-") {
      usage("unknown option " + option);
    } else if (script_path.empty()) {
      script_path = option;
    } else {
      usage("only one SCRIPT");
    }
  }
  if (script_path.empty()) usage("no SCRIPT");

  // The script file is named from where the harness was started; the files
  // its commands write land in the program's directory.
  if (script_path == "-") {
    headless_read_script_from_stdin();
  } else {
    if (!headless_read_script_file(script_path)) usage("cannot read " + script_path);
  }
  if (!directory.empty() && chdir(directory.c_str()) != 0) {
    usage("cannot enter " + directory + ": " + std::strerror(errno));
  }

  headless_set_state_writer(write_state_dump);
  headless_set_end_when_script_used_up(true);
  headless_keep_tones_for_listings();
  run_program();
}
