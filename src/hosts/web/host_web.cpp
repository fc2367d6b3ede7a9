// The browser host: the emulated PC in a web page. Every wait of the
// program comes through here; it takes the page's events, shows the picture
// when it changed and gives the browser its turn (Asyncify) until the next
// thing is due, so the game's own loops stay as they are and an idle tab
// costs next to nothing.
#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "hosts/web/host_web.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_input.h"
#include "hosts/web/web_picture.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

constexpr double nothing_due = 1e300;  // sleep until an event comes
// Tones are handed to the page this far ahead of their start, so that a
// timer that fires a little late still schedules the next one in time.
constexpr double tone_lookahead = 0.05;

struct web_host {
  double origin_ms = 0;  // emscripten_get_now() at host_now() == 0
  web_options options;
  bool input_arrived = false;
  std::uint64_t files_reported = 0;
};

web_host web;

double now_seconds() { return (emscripten_get_now() - web.origin_ms) / 1000; }

void pump() {
  if (input_pump()) web.input_arrived = true;
  if (files_version() != web.files_reported) {
    web.files_reported = files_version();
    cx_web_files_changed();
  }
}

// Gives the browser its turn until `t` or an input event. A wait under a
// millisecond (less than a browser timer can do) only lets the browser run;
// the caller looks at the time again.
void sleep_until(double t, bool settled) {
  const double remaining = t - now_seconds();
  if (remaining <= 0) return;
  cx_web_sleep(remaining >= 0.001 ? remaining * 1000 : 0, settled ? 1 : 0);
}

}  // namespace

void web_host_start(const web_options& options) {
  web.options = options;
  if (!options.sound) cx_web_silence();
  web.origin_ms = emscripten_get_now();
  web.files_reported = files_version();
}

// ---- host.h ----

double host_now() { return now_seconds(); }

void host_wait_until(double t) {
  for (;;) {
    pump();
    picture_present_if_due(now_seconds());
    const double now = now_seconds();
    if (now >= t) return;
    sleep_until(std::min(t, picture_next_due(now, nothing_due)), false);
  }
}

void host_wait_for_other_copy(double seconds) { host_wait_until(now_seconds() + seconds); }

void host_input_needed() {
  pump();
  const double now = now_seconds();
  picture_present_if_due(now);
  if (!web.input_arrived) {
    sleep_until(picture_next_due(now, nothing_due), !picture_changed(now));
    pump();
    picture_present_if_due(now_seconds());
  }
  web.input_arrived = false;
}

void host_input_offered() {
  pump();
  picture_present_if_due(now_seconds());
}

void host_mouse_reading() { input_mouse_reading(); }

void host_flash() {
  // Shown at once, but only after the frame before has been on the screen:
  // a flash and the change back are each seen.
  const double last = picture_last_present();
  if (last >= 0 && now_seconds() < last + 1.0 / 60) cx_web_wait_shown();
  picture_present(now_seconds());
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
  pump();
  picture_present(now_seconds());
  cx_web_program_ended(code);  // after the files are saved
  emscripten_force_exit(code);
}
