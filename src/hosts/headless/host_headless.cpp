// The headless host: the program runs on a virtual clock that only moves
// when the program waits, and its input comes from script commands handed
// over one at a time whenever it looks for input and finds none.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "hosts/common/png_writer.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/script_commands.h"
#include "platform/cp437_utf8.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "platform/pc_scan_codes.h"

namespace {

// A scripted click or hold: its buttons stay down for `remaining` more
// pointer readings; `seen` tells whether a reading saw it since the program
// last looked for input.
struct scripted_buttons {
  bool active = false;
  int remaining = 0;
  bool seen = false;
};

struct headless_host {
  double clock = 0;
  std::deque<script_command> script;
  int lines_read = 0;
  bool from_stdin = false;
  // A script file is read a line at a time as it is needed, like standard
  // input, so that a long script takes no memory for its commands.
  std::ifstream script_file;
  std::istream* script_source = nullptr;  // standard input or the file; nullptr once used up
  bool end_when_used_up = false;
  bool finishing = false;
  std::vector<played_tone> tones;
  bool tones_for_listings = false;  // keep only what a `tones` command can still list
  int tone_listings_left = 0;       // `tones` commands read but not yet run
  std::vector<std::string> problems;
  std::size_t typed = 0;  // characters of the `type` command in front already handed over
  int flash_count = 0;
  bool mouse_installed = true;
  std::uint64_t seed = 1;
  int year = 2000, month = 1, day = 1, hour = 12, minute = 0, second = 0;
  double max_seconds = 3600;
  double wait_overshoot = 0;
  scripted_buttons buttons;
  std::multimap<double, script_command> timed;  // `after` commands by the time they are due
};

headless_host host;

// Through a pipe a `tones` command may come at any time: the listing holds
// the most recent tones, and memory stays within twice that many.
constexpr std::size_t piped_tones_kept = 100000;

// Problems of the script itself (not of the program) end the run with code 3.
constexpr int script_error_code = 3;

[[noreturn]] void script_error(int line, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "cannonix-headless: script line %d: %s\n", line, message.c_str());
  std::exit(script_error_code);
}

void add_line(const std::string& line) {
  ++host.lines_read;
  std::vector<script_command> commands;
  std::string error;
  if (!parse_script_line(line, host.lines_read, commands, error)) script_error(host.lines_read, error);
  if (host.script_source != &host.script_file) {
    for (const script_command& command : commands) host.tone_listings_left += command.kind == script_kind::tones;
  }
  host.script.insert(host.script.end(), commands.begin(), commands.end());
}

// The next command, reading one more line from standard input only when the
// queue is empty; nullptr when the script is used up.
script_command* next_command() {
  while (host.script.empty() && host.script_source != nullptr) {
    std::string line;
    if (!std::getline(*host.script_source, line)) {
      host.script_source = nullptr;
      host.from_stdin = false;
      break;
    }
    add_line(line);
  }
  return host.script.empty() ? nullptr : &host.script.front();
}

void run_output(const script_command& command);

// The `after` commands due by t run at their own moment, with the picture as
// the program left it then.
void run_timed_until(double t) {
  while (!host.timed.empty() && host.timed.begin()->first <= t) {
    const script_command command = host.timed.begin()->second;
    host.clock = std::max(host.clock, host.timed.begin()->first);
    host.timed.erase(host.timed.begin());
    run_output(command);
  }
}

void advance_clock(double t) {
  if (t <= host.clock) return;
  if (t > host.max_seconds) {
    std::fflush(stdout);
    std::fprintf(stderr, "cannonix-headless: virtual time passed %g seconds\n", host.max_seconds);
    std::exit(2);
  }
  run_timed_until(t);
  host.clock = t;
}

bool write_text_file(const std::string& path, const std::string& content) {
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(content.data(), 1, content.size(), file) == content.size();
  return std::fclose(file) == 0 && written;
}

std::string tones_listing() {
  std::string out;
  char line[96];
  const std::size_t skipped =
      host.tones_for_listings && host.tones.size() > piped_tones_kept ? host.tones.size() - piped_tones_kept : 0;
  for (std::size_t i = skipped; i < host.tones.size(); ++i) {
    const played_tone& t = host.tones[i];
    std::snprintf(line, sizeof line, "%.6f %g %g\n", t.start, t.frequency_hz, t.ticks);
    out += line;
  }
  return out;
}

std::string problems_listing() {
  std::string out;
  for (const std::string& line : host.problems) out += line + '\n';
  return out;
}

// The game's own dump, registered by the program's main: the host knows the
// machine, not the game above it.
void (*state_writer)(std::FILE*) = nullptr;

bool write_state_file(const std::string& path) {
  if (state_writer == nullptr) return false;
  std::FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) return false;
  state_writer(file);
  const bool ok = std::ferror(file) == 0;
  return std::fclose(file) == 0 && ok;
}

std::string screen_text(int row, int column, std::size_t length) {
  std::string shown;
  for (std::size_t i = 0; i < length && column + static_cast<int>(i) <= 80; ++i) {
    shown += static_cast<char>(cell_character(row, column + static_cast<int>(i)));
  }
  return shown;
}

void run_expect(const script_command& command) {
  const bool on_screen = command.row <= text_rows();
  const std::string shown = on_screen ? screen_text(command.row, command.column, command.text.size()) : "";
  if (shown == command.text) return;
  std::fflush(stdout);
  std::fprintf(stderr, "cannonix-headless: script line %d: expected \"%s\" at %d %d, the screen shows \"%s\"\n",
               command.line, cp437_string_to_utf8(command.text).c_str(), command.row, command.column,
               cp437_string_to_utf8(shown).c_str());
  std::exit(1);
}

// Output and check commands; every file is closed before the next command.
void run_output(const script_command& command) {
  if (command.after_seconds >= 0) {
    script_command timed = command;
    timed.after_seconds = -1;
    host.timed.emplace(host.clock + command.after_seconds, timed);
    return;
  }
  bool written = true;
  switch (command.kind) {
    case script_kind::screen: written = headless_write_screen_png(command.text); break;
    case script_kind::text: written = write_text_file(command.text, headless_text_dump()); break;
    case script_kind::colors: written = write_text_file(command.text, headless_colors_dump()); break;
    case script_kind::state: written = write_state_file(command.text); break;
    case script_kind::tones:
      --host.tone_listings_left;
      written = write_text_file(command.text, tones_listing());
      break;
    case script_kind::problems: written = write_text_file(command.text, problems_listing()); break;
    case script_kind::expect: run_expect(command); break;
    case script_kind::echo:
      std::fputs(command.text.c_str(), stdout);
      std::fputc('\n', stdout);
      std::fflush(stdout);
      break;
    default: break;
  }
  if (!written) script_error(command.line, "cannot write \"" + command.text + "\"");
}

void release_buttons() {
  host.buttons = scripted_buttons{};
  mouse_driver_buttons(0);
}

// Pixel of a text cell's middle in the driver's coordinates: 8 pixel rows a
// text row in the 640 x 200 text-mode space, the cell height in a graphics mode.
void point_at_cell(int row, int column) {
  const int mode = screen_mode();
  const int height = mode == 12 ? 16 : mode == 9 ? 14 : 8;
  mouse_driver_move((column - 1) * 8 + 4, (row - 1) * height + height / 2);
}

void press_buttons(const script_command& command) {
  point_at_cell(command.row, command.column);
  mouse_driver_buttons(command.buttons);
  host.buttons.active = true;
  host.buttons.remaining = command.readings;
  host.buttons.seen = false;
}

[[noreturn]] void script_used_up() {
  if (host.end_when_used_up) host_exit(0);
  std::fflush(stdout);
  std::fprintf(stderr,
               "headless host: the program waits for input but the script is used up "
               "(supply all input before the program runs)\n");
  std::abort();
}

// One character of the `type` command in front; the command goes when its
// last character has been handed over.
void type_next_character(const script_command& command) {
  const int character = static_cast<unsigned char>(command.text[host.typed]);
  if (++host.typed == command.text.size()) {
    host.typed = 0;
    host.script.pop_front();
  }
  keyboard_push(character, scan_code_of_character(character));
}

}  // namespace

// ---- host.h ----

double host_now() { return host.clock; }

void host_wait_until(double t) {
  if (t > host.clock) advance_clock(t + host.wait_overshoot);
}

void host_wait_for_other_copy(double seconds) { std::this_thread::sleep_for(std::chrono::duration<double>(seconds)); }

void host_input_needed() {
  // An `after` whose time has come without the clock moving on (after 0)
  // runs now, before the next input changes the screen.
  run_timed_until(host.clock);
  if (host.buttons.active) {
    if (host.buttons.seen) {
      // A reading saw the buttons: let the program act on them before the
      // next command arrives, or a key would come while a button is down.
      host.buttons.seen = false;
      if (host.buttons.remaining == 0) release_buttons();
      return;
    }
    // No reading saw them since the program last looked: the click is lost,
    // as on a screen that reads only keys.
    release_buttons();
  }
  for (;;) {
    script_command* command = next_command();
    if (command == nullptr) script_used_up();
    if (command->kind == script_kind::type) {
      type_next_character(*command);
      return;
    }
    const script_command current = *command;
    host.script.pop_front();
    if (!is_input_command(current)) {
      run_output(current);
      continue;
    }
    switch (current.kind) {
      case script_kind::key: keyboard_push(current.character, current.scan_code); break;
      case script_kind::click: press_buttons(current); break;
      case script_kind::wait: advance_clock(host.clock + current.seconds); break;
      default: break;
    }
    return;
  }
}

void host_input_offered() {
  // Only a key of what is queued already: reading standard input here would
  // stall a program that plays on by itself.
  if (host.script.empty()) return;
  script_command& command = host.script.front();
  if (command.kind == script_kind::type) {
    type_next_character(command);
  } else if (command.kind == script_kind::key) {
    keyboard_push(command.character, command.scan_code);
    host.script.pop_front();
  }
}

void host_mouse_reading() {
  if (host.buttons.active) {
    if (host.buttons.remaining > 0) {
      --host.buttons.remaining;
      host.buttons.seen = true;
      return;
    }
    release_buttons();
  }
  // A click that comes next is pressed for this very reading.
  script_command* command = next_command();
  if (command == nullptr || command->kind != script_kind::click) return;
  const script_command current = *command;
  host.script.pop_front();
  press_buttons(current);
  --host.buttons.remaining;
  host.buttons.seen = true;
}

void host_flash() { ++host.flash_count; }

void host_report_problem(const std::string& line) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s\n", line.c_str());
  host.problems.push_back(line);
}

void host_play_tone(double start, double frequency_hz, double ticks) {
  if (host.tones_for_listings) {
    // A script read whole that asks for no more listings needs no tones.
    if (!host.from_stdin && host.tone_listings_left <= 0) {
      host.tones.clear();
      return;
    }
    if (host.from_stdin && host.tones.size() >= 2 * piped_tones_kept) {
      host.tones.erase(host.tones.begin(), host.tones.end() - static_cast<long>(piped_tones_kept));
    }
  }
  host.tones.push_back(played_tone{start, frequency_hz, ticks});
}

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
  if (!host.finishing) {
    host.finishing = true;
    headless_finish_script();
  }
  std::fflush(stdout);
  std::exit(code);
}

// ---- headless.h ----

void headless_reset() {
  host = headless_host{};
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

void headless_add_script_line(const std::string& line) { add_line(line); }

void headless_add_script(const std::vector<std::string>& lines) {
  for (const std::string& line : lines) add_line(line);
}

void headless_read_script_from_stdin() {
  host.from_stdin = true;
  host.script_source = &std::cin;
}

bool headless_read_script_file(const std::string& path) {
  // A first reading checks every line, so that a script with a fault stops
  // before the program runs, and counts the listings of tones it asks for.
  std::ifstream check(path, std::ios::binary);
  if (!check) return false;
  std::string line;
  int number = host.lines_read;
  std::vector<script_command> commands;
  std::string error;
  while (std::getline(check, line)) {
    commands.clear();
    if (!parse_script_line(line, ++number, commands, error)) script_error(number, error);
    for (const script_command& command : commands) host.tone_listings_left += command.kind == script_kind::tones;
  }
  host.script_file.open(path, std::ios::binary);
  if (!host.script_file) return false;
  host.script_source = &host.script_file;
  return true;
}

void headless_set_end_when_script_used_up(bool end_program) { host.end_when_used_up = end_program; }

void headless_keep_tones_for_listings() { host.tones_for_listings = true; }

void headless_finish_script() {
  // Input can no longer reach the program; the outputs and checks still run,
  // and so do the `after` commands whose time has come.
  run_timed_until(host.clock);
  while (script_command* command = next_command()) {
    const script_command current = *command;
    host.script.pop_front();
    host.typed = 0;
    if (!is_input_command(current)) run_output(current);
    run_timed_until(host.clock);
  }
}

const std::vector<played_tone>& headless_tones() { return host.tones; }

int headless_flash_count() { return host.flash_count; }

const std::vector<std::string>& headless_problems() { return host.problems; }

bool headless_write_screen_png(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  // The cursor in its visible phase, so that a picture shows where it is.
  render_frame(pixels, true);
  return write_png_file(path, frame_width(), frame_height(), pixels);
}

std::string headless_text_dump() {
  std::string out;
  for (int row = 1; row <= text_rows(); ++row) {
    for (int column = 1; column <= 80; ++column) out += cp437_to_utf8(cell_character(row, column));
    out += '\n';
  }
  return out;
}

std::string headless_colors_dump() {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (int row = 1; row <= text_rows(); ++row) {
    for (int column = 1; column <= 80; ++column) {
      const int attribute = cell_attribute(row, column);
      out += digits[attribute & 15];
      out += digits[(attribute >> 4) & 15];
    }
    out += '\n';
  }
  return out;
}

void headless_set_state_writer(void (*writer)(std::FILE* out)) { state_writer = writer; }
