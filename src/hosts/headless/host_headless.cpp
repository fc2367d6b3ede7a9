// The headless host: the program runs on a virtual clock that only moves
// when the program waits, and its input comes from script commands handed
// over one at a time whenever it looks for input and finds none (the
// script player of hosts/common).
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/script_player.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/host.h"

namespace {

struct headless_host {
  double clock = 0;
  bool finishing = false;
  void (*program_ends)() = nullptr;
  int flash_count = 0;
  bool mouse_installed = true;
  std::uint64_t seed = 1;
  int year = 2000, month = 1, day = 1, hour = 12, minute = 0, second = 0;
  double max_seconds = 3600;
  double wait_overshoot = 0;
};

headless_host host;

// The `after` commands due on the way run at their own moment: the clock
// reads it while they run.
void advance_clock(double t) {
  if (t <= host.clock) return;
  if (t > host.max_seconds) {
    std::fflush(stdout);
    std::fprintf(stderr, "cannonix-headless: virtual time passed %g seconds\n", host.max_seconds);
    std::exit(2);
  }
  script_advance(host.clock, t);
}

double clock_now() { return host.clock; }

void pass_time(double seconds) { advance_clock(host.clock + seconds); }

void end_program(int code) { host_exit(code); }

}  // namespace

// ---- host.h ----

double host_now() { return host.clock; }

void host_wait_until(double t) {
  if (t > host.clock) advance_clock(t + host.wait_overshoot);
}

void host_wait_for_other_copy(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

// In an online set every machine plays its script as at one keyboard: the
// journal takes the keys of the machine that drives and drops the others'.
void host_input_needed() { script_input_needed(); }

void host_input_offered() { script_input_offered(); }

void host_mouse_reading() { script_mouse_reading(); }

void host_flash() { ++host.flash_count; }

void host_report_problem(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
  script_note_problem(line);
}

void host_play_tone(double start, double frequency_hz, double ticks) { script_note_tone(start, frequency_hz, ticks); }

double host_tone_lookahead() { return 0; }

double host_start_seconds_since_midnight() { return host.hour * 3600.0 + host.minute * 60.0 + host.second; }

void host_start_date(int& year, int& month, int& day) {
  year = host.year;
  month = host.month;
  day = host.day;
}

bool host_fixed_seed(std::uint64_t& seed) {
  seed = host.seed;
  return true;
}

bool host_mouse_installed() { return host.mouse_installed; }

void host_exit(int code) {
  code = script_exit_code(code);
  if (!host.finishing) {
    host.finishing = true;
    if (host.program_ends != nullptr) host.program_ends();
    script_finish();
  }
  std::fflush(stdout);
  std::exit(code);
}

// ---- headless.h ----

void headless_reset() {
  host = headless_host{};
  script_player_hooks hooks;
  hooks.now = clock_now;
  hooks.pass_time = pass_time;
  hooks.end_program = end_program;
  script_reset(hooks);
  // The machine behind the host starts afresh too: a speaker still busy or a
  // key left in the buffer would leak from one test into the next.
  devices_reset();
}

void headless_set_mouse_installed(bool installed) { host.mouse_installed = installed; }

void headless_set_seed(std::uint64_t seed) { host.seed = seed; }

void headless_set_start_clock(int year, int month, int day, int hour, int minute, int second) {
  host.year = year;
  host.month = month;
  host.day = day;
  host.hour = hour;
  host.minute = minute;
  host.second = second;
}

void headless_set_max_seconds(double seconds) { host.max_seconds = seconds; }

void headless_set_wait_overshoot(double seconds) { host.wait_overshoot = seconds; }

void headless_add_script_line(const std::string& line) { script_add_line(line); }

void headless_add_script(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) script_add_line(line);
}

void headless_read_script_from_stdin() { script_read_from_stdin(); }

bool headless_read_script_file(const std::string& path) { return script_read_file(path); }

void headless_set_end_when_script_used_up(bool end_program) { script_set_end_when_used_up(end_program); }

void headless_set_program_end(void (*program_ends)()) { host.program_ends = program_ends; }

void headless_set_output_folder(const std::string& folder) { script_set_output_folder(folder); }

void headless_keep_tones_for_listings() { script_keep_tones_for_listings(); }

void headless_finish_script() { script_finish(); }

const std::vector<played_tone>& headless_tones() { return script_tones(); }

int headless_flash_count() { return host.flash_count; }

const std::vector<std::string>& headless_problems() { return script_problems(); }

bool headless_write_screen_png(const std::string& path) { return script_write_screen_png(path); }

std::string headless_text_dump() { return script_text_dump(); }

std::string headless_colors_dump() { return script_colors_dump(); }

void headless_set_state_writer(void (*writer)(std::FILE* out)) { script_set_state_writer(writer); }
