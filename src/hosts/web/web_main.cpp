// The browser host's main: the page hands over its query parameters as the
// options the other hosts take (?seed=7 becomes --seed 7), the files are
// already loaded from the browser's storage, and the program runs until
// its end.
#include <string>

#include "core/computer_choice.h"
#include "flow/main_flow.h"
#include "hosts/common/host_options.h"
#include "hosts/common/local_clock.h"
#include "hosts/web/host_web.h"
#include "hosts/web/web_bridge.h"

namespace {

void report(const std::string& text) { cx_web_report(text.c_str()); }

// False with the problem shown on the page.
bool parse_options(int argc, char** argv, web_options& options) {
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    const bool has_value = i + 1 < argc && std::string(argv[i + 1]).rfind("--", 0) != 0;
    const std::string value = has_value ? argv[i + 1] : "";
    if (option == "--seed") {
      if (!parse_seed_option(value, options.seed)) {
        report("The page option seed needs a whole number, as in ?seed=7.");
        return false;
      }
      options.seed_fixed = true;
    } else if (option == "--clock") {
      int parts[6];
      if (!parse_clock_option(value, parts)) {
        report("The page option clock needs a date and time, as in ?clock=2000-01-01+12:00:00.");
        return false;
      }
      options.start_clock =
          local_start_clock{parts[3] * 3600.0 + parts[4] * 60.0 + parts[5], parts[0], parts[1], parts[2]};
      options.clock_fixed = true;
    } else if (option == "--computer") {
      if (!choose_computer_players(value)) {
        report("The page option computer needs 1, 2 or both, as in ?computer=2.");
        return false;
      }
    } else if (option == "--level") {
      if (!choose_computer_level(value)) {
        report("The page option level needs easy, fair or sharp, as in ?level=sharp.");
        return false;
      }
    } else if (option == "--no-mouse") {
      options.mouse = false;
      continue;
    } else if (option == "--no-sound") {
      options.sound = false;
      continue;
    } else {
      const std::string name = option.rfind("--", 0) == 0 ? option.substr(2) : option;
      report("The page has no option \"" + name + "\" (it knows computer, level, seed, clock, no-sound and no-mouse).");
      return false;
    }
    ++i;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  web_options options;
  if (!parse_options(argc, argv, options)) return 1;
  if (!options.clock_fixed) options.start_clock = read_local_clock();
  web_host_start(options);
  run_program();
}
