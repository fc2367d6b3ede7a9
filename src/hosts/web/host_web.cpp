// The browser host: the emulated PC in a web page. Every wait of the
// program comes through here; it takes the page's events, shows the picture
// when it changed and gives the browser its turn (Asyncify) until the next
// thing is due, so the game's own loops stay as they are and an idle tab
// costs next to nothing.
#include <emscripten.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <string>

#include "hosts/common/presenter.h"
#include "hosts/common/script_player.h"
#include "hosts/online/online_set.h"
#include "hosts/web/host_web.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_input.h"
#include "hosts/web/web_online.h"
#include "hosts/web/web_picture.h"
#include "hosts/web/web_replay.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "platform/machine.h"

namespace {

// Tones are handed to the page this far ahead of their start, so that a
// timer that fires a little late still schedules the next one in time.
constexpr double tone_lookahead = 0.05;

struct web_host {
  double origin_ms = 0;  // emscripten_get_now() at host_now() == 0
  web_options options;
  std::uint64_t files_reported = 0;
};

web_host web;

double now_seconds() { return web_replay_clock((emscripten_get_now() - web.origin_ms) / 1000); }

// True when input came.
bool pump() {
  const bool arrived = input_pump();
  if (files_version() != web.files_reported) {
    web.files_reported = files_version();
    cx_web_files_changed();
  }
  return arrived;
}

// The page's side of a wait.
class page_waits final : public wait_host {
 public:
  double now() override { return now_seconds(); }
  bool pump() override { return ::pump(); }
  // Gives the browser its turn until `t` or an input event. Browser timers
  // count whole milliseconds and drop the fraction, so the sleep is to the
  // millisecond after t: one turn a wait instead of a spin through the
  // last millisecond, and a wake a little late costs the program no pace
  // (its delays are due a fixed time after the one before).
  void sleep_until(double t, bool settled) override {
    web_replay_follow();
    double remaining = t - now_seconds();
    if (remaining <= 0 || web_replay_passes(remaining)) return;
    // In an online set what the other machine may wait for goes first (the
    // progress that lets it show this one's key), and the link gets its turn.
    if (journal_live()) {
      online::online_set_flush();
      remaining = std::min(remaining, online::longest_online_sleep_seconds);
    }
    cx_web_sleep(std::ceil(web_replay_page_seconds(remaining) * 1000), settled ? 1 : 0);
  }
};

page_waits waits_host;
host_waits waits(page_presenter(), waits_host);

}  // namespace

void web_host_start(const web_options& options) {
  web.options = options;
  if (!options.sound) cx_web_silence();
  web.origin_ms = emscripten_get_now();
  web.files_reported = files_version();
}

void web_host_offer_input() { waits.offer_input(); }

// ---- host.h ----

double host_now() { return now_seconds(); }

void host_wait_until(double t) { waits.until(t); }

// Another tab holds the history's lock: an ordinary wait, cut short when
// the lock comes (a hidden tab's timers run late, the lock's news does not).
void host_wait_for_other_copy(double seconds) {
  waits.until(now_seconds() + seconds, [] { return cx_web_history_lock_ready() != 0; });
}

// The file layer locks the history with flock, which the browser has not:
// the page's lock across its tabs stands in for it.
extern "C" int flock(int fd, int operation) {
  const int answer = cx_web_lock_history(fd, operation);
  if (answer == 0) return 0;
  errno = answer == 1 ? EWOULDBLOCK : EIO;
  return -1;
}

void host_input_needed() {
  if (web_replaying()) return web_replay_look(waits, page_presenter(), now_seconds());
  // The input comes from the other machine: the set waits for it on the network, not for the page's keys.
  if (journal_live_following()) return waits.offer_input();
  waits.for_input();
}

void host_input_offered() { waits.offer_input(); }

void host_mouse_reading() { input_mouse_reading(); }

void host_flash() {
  // Shown at once, but only after the frame before has been on the screen:
  // a flash and the change back are each seen.
  presenter& picture = page_presenter();
  const double last = picture.last_present();
  if (last >= 0 && now_seconds() < last + picture.refresh_interval()) cx_web_wait_shown();
  picture.present(now_seconds());
  cx_web_wait_shown();
}

void host_play_tone(double start, double frequency_hz, double ticks) {
  cx_web_tone(start, frequency_hz, ticks, ticks / ticks_per_second, now_seconds());
}

double host_tone_lookahead() { return tone_lookahead; }

double host_start_seconds_since_midnight() { return web.options.start_clock.seconds_since_midnight; }

void host_start_date(int& year, int& month, int& day) {
  year = web.options.start_clock.year;
  month = web.options.start_clock.month;
  day = web.options.start_clock.day;
}

bool host_fixed_seed(std::uint64_t& seed) {
  seed = web.options.seed;
  return web.options.seed_fixed;
}

bool host_mouse_installed() { return web.options.mouse; }

void host_report_problem(const std::string& line) {
  std::fprintf(stderr, "%s\n", line.c_str());
  cx_web_report(line.c_str());  // on the page, under the picture
}

void host_exit(int code) {
  code = script_exit_code(code);
  web_replay_program_ends(code);
  web_online_program_ends();
  pump();
  page_presenter().present(now_seconds());
  cx_web_program_ended(code);  // after the files are saved
  emscripten_force_exit(code);
}
