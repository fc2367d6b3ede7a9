// The browser host's main: the page's query holds the options the other
// hosts take, read with the same rows (?seed=7 is --seed 7, ?no-sound is
// --no-sound), the files are already loaded from the browser's storage,
// and the program runs until its end: recorded, or a replay the page was
// given (?replay=URL, a file the player opened), or an online set
// (?host, ?join=CODE, ?watch=CODE with ?broker=URL, which the page's
// start menu puts in).
#include <emscripten.h>

#include <string>
#include <vector>

#include "flow/host_view.h"
#include "hosts/common/host_options.h"
#include "hosts/common/local_clock.h"
#include "hosts/web/host_web.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_online.h"
#include "hosts/web/web_replay.h"
#include "hosts/web/web_replay_bridge.h"

namespace {

shared_options page_shared;

void report(const std::string& text) { cx_web_report(text.c_str()); }

// False with the problem shown on the page.
bool read_page_options(web_options& options, page_settings& settings, online_options& online) {
  shared_options& shared = page_shared;
  // The page has no folder of its own to name: its files live in the browser.
  std::vector<option_row> rows = shared_option_rows(shared, false);
  // ?touch=1 is the page's own (touch.js shows its pad): the game takes it as known.
  rows.push_back({"touch", nullptr, "show the touch pad on a page without touch",
                  [](const std::string&, std::string&) { return true; }});
  // The page's script fetches the replay; the game plays what it was given.
  rows.push_back({"replay", "URL", "play the replay at URL (of this site)",
                  [](const std::string&, std::string&) { return true; }});
  for (option_row& row : online_option_rows(online)) rows.push_back(std::move(row));
  rows.push_back({"replay-speed", "N", "play a replay N times faster (up to 64)",
                  [](const std::string& value, std::string& problem) {
                    const bool digits = !value.empty() && value.size() <= 2 &&
                                        value.find_first_not_of("0123456789") == std::string::npos;
                    const int speed = digits ? std::stoi(value) : 0;
                    if (speed < 1 || speed > fastest_replay_speed) {
                      problem = "needs a whole number from 1 to " + std::to_string(fastest_replay_speed);
                      return false;
                    }
                    web_replay_set_speed(speed);
                    return true;
                  }});
  const options_read read = read_query(rows, emscripten_run_script_string("location.search"), shared);
  if (!read.unknown_option.empty()) {
    std::string known;
    for (std::size_t i = 0; i < rows.size(); ++i) {
      known += (i == 0 ? "" : i + 1 == rows.size() ? " and " : ", ") + rows[i].name;
    }
    report("The page has no option \"" + read.unknown_option + "\" (it knows " + known + ").");
    return false;
  }
  if (!read.ok) {
    report("The page option " + read.problem + ".");
    return false;
  }
  if (const std::string problem = online_options_problem(online, shared); !problem.empty()) {
    report("The page's options do not go together: " + problem + ".");
    return false;
  }
  if (online.any() && cx_web_replay_size() >= 0) {
    report("A replay plays no online set.");
    return false;
  }
  if (shared.seed) {
    options.seed_fixed = true;
    options.seed = *shared.seed;
  }
  if (shared.clock) {
    const auto& c = *shared.clock;
    options.start_clock = local_start_clock{c[3] * 3600.0 + c[4] * 60.0 + c[5], c[0], c[1], c[2]};
    options.clock_fixed = true;
  }
  // A replay plays with the sides and level it was recorded with; an
  // online set with those both machines agreed on.
  if (cx_web_replay_size() < 0 && !online.any()) {
    if (!shared.computer.empty()) view_choose_computer(shared.computer);
    if (!shared.level.empty()) view_choose_level(shared.level);
  }
  options.mouse = shared.mouse;
  options.sound = shared.sound;
  settings = {{"computer", shared.computer}, {"level", shared.level}};
  return true;
}

}  // namespace

int main() {
  web_options options;
  page_settings settings;
  online_options online;
  if (!read_page_options(options, settings, online)) return 1;
  if (!options.clock_fixed) options.start_clock = read_local_clock();
  // Only a replay runs fast; tones crowding one another say nothing, so it is silent.
  if (cx_web_replay_size() < 0) web_replay_set_speed(1);
  if (web_replay_speed() > 1) options.sound = false;
  web_host_start(options);
  if (online.any()) {
    // The set keeps its journal in its own way.
    web_online_enter(online, !page_shared.computer.empty(), page_shared.level);
  } else if (!web_replay_begin(settings)) {
    return 1;
  }
  run_program();
}
