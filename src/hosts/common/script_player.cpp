#include "hosts/common/script_player.h"

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iostream>
#include <map>

#include "hosts/common/png_writer.h"
#include "hosts/common/script_language.h"
#include "platform/cp437_utf8.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/journal.h"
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

struct script_player {
  script_player_hooks hooks;
  bool given = false;
  std::deque<script_command> script;
  int lines_read = 0;
  bool from_stdin = false;
  // A script file is read a line at a time as it is needed, like standard
  // input, so that a long script takes no memory for its commands.
  std::ifstream script_file;
  std::istream* script_source = nullptr;  // standard input or the file; nullptr once used up
  bool end_when_used_up = false;
  std::vector<played_tone> tones;
  bool tones_for_listings = false;  // keep only what a `tones` command can still list
  int tone_listings_left = 0;       // `tones` commands read but not yet run
  std::vector<std::string> problems;
  std::size_t typed = 0;  // characters of the `type` command in front already handed over
  scripted_buttons buttons;
  std::multimap<double, script_command> timed;  // `after` commands by the time they are due
  std::string output_folder;                    // for the script's files; "" for the current one
};

script_player player;

// The game's own dump, registered by the program's main: the hosts know the
// machine, and of the game only its view.
void (*state_writer)(std::FILE*) = nullptr;

// Through a pipe a `tones` command may come at any time: the listing holds
// the most recent tones, and memory stays within twice that many.
constexpr std::size_t piped_tones_kept = 100000;

// Problems of the script itself (not of the program) end the run with code 3.
constexpr int script_error_code = 3;

[[noreturn]] void script_error(int line, const std::string& message) {
  std::fflush(stdout);
  std::fprintf(stderr, "%s: script line %d: %s\n", player.hooks.program, line, message.c_str());
  std::exit(script_error_code);
}

double now() { return player.hooks.now != nullptr ? player.hooks.now() : 0; }

// A line of at most the longest a script line may be: past it the
// characters are skipped, not kept, and the line is refused by its length.
bool read_line(std::istream& in, std::string& line) {
  line.clear();
  bool any = false;
  for (int c = in.get(); c != std::char_traits<char>::eof(); c = in.get()) {
    any = true;
    if (c == '\n') return true;
    if (line.size() <= longest_script_line) line += static_cast<char>(c);
  }
  return any;
}

void add_line(const std::string& line) {
  ++player.lines_read;
  player.given = true;
  std::vector<script_command> commands;
  std::string error;
  if (!parse_script_line(line, player.lines_read, commands, error)) script_error(player.lines_read, error);
  if (player.script_source != &player.script_file) {
    for (const script_command& command : commands) player.tone_listings_left += command.kind == script_kind::tones;
  }
  player.script.insert(player.script.end(), commands.begin(), commands.end());
}

// The next command, reading one more line from its source only when the
// queue is empty; nullptr when the script is used up.
script_command* next_command() {
  while (player.script.empty() && player.script_source != nullptr) {
    std::string line;
    if (!read_line(*player.script_source, line)) {
      player.script_source = nullptr;
      player.from_stdin = false;
      break;
    }
    add_line(line);
  }
  return player.script.empty() ? nullptr : &player.script.front();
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
      player.tones_for_listings && player.tones.size() > piped_tones_kept ? player.tones.size() - piped_tones_kept : 0;
  for (std::size_t i = skipped; i < player.tones.size(); ++i) {
    const played_tone& t = player.tones[i];
    std::snprintf(line, sizeof line, "%.6f %g %g\n", t.start, t.frequency_hz, t.ticks);
    out += line;
  }
  return out;
}

std::string problems_listing() {
  std::string out;
  for (const std::string& line : player.problems) out += line + '\n';
  return out;
}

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
  std::fprintf(stderr, "%s: script line %d: expected \"%s\" at %d %d, the screen shows \"%s\"\n", player.hooks.program,
               command.line, cp437_string_to_utf8(command.text).c_str(), command.row, command.column,
               cp437_string_to_utf8(shown).c_str());
  std::exit(1);
}

// A replay runs in a scratch folder: the files the script writes go where
// they would have gone.
std::string output_path(const std::string& name) {
  if (player.output_folder.empty() || name.empty() || name[0] == '/') return name;
  return player.output_folder + "/" + name;
}

// Output and check commands; every file is closed before the next command.
void run_output(const script_command& command) {
  if (command.after_seconds >= 0) {
    script_command timed = command;
    timed.after_seconds = -1;
    player.timed.emplace(now() + command.after_seconds, timed);
    return;
  }
  bool written = true;
  const std::string path = output_path(command.text);
  switch (command.kind) {
    case script_kind::screen: written = script_write_screen_png(path); break;
    case script_kind::text: written = write_text_file(path, script_text_dump()); break;
    case script_kind::colors: written = write_text_file(path, script_colors_dump()); break;
    case script_kind::state: written = write_state_file(path); break;
    case script_kind::tones:
      --player.tone_listings_left;
      written = write_text_file(path, tones_listing());
      break;
    case script_kind::problems: written = write_text_file(path, problems_listing()); break;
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
  player.buttons = scripted_buttons{};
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
  player.buttons.active = true;
  player.buttons.remaining = command.readings;
  player.buttons.seen = false;
}

[[noreturn]] void script_used_up() {
  if (player.end_when_used_up && player.hooks.end_program != nullptr) player.hooks.end_program(0);
  std::fflush(stdout);
  std::fprintf(stderr,
               "headless host: the program waits for input but the script is used up "
               "(supply all input before the program runs)\n");
  std::abort();
}

// One character of the `type` command in front; the command goes when its
// last character has been handed over.
void type_next_character(const script_command& command) {
  const int character = static_cast<unsigned char>(command.text[player.typed]);
  if (++player.typed == command.text.size()) {
    player.typed = 0;
    player.script.pop_front();
  }
  keyboard_push(character, scan_code_of_character(character));
}

// Out of script commands. In a replay the journal may still have input to
// hand over: the program goes on with that.
void script_ran_out() {
  if (!journal_replaying()) script_used_up();
  if (journal_inputs_left()) return;
  const std::string unmet = journal_unmet();
  if (!unmet.empty()) {
    host_report_problem("replay: " + unmet);
    host_exit(journal_divergence_exit_code);
  }
  script_used_up();
}

}  // namespace

void script_reset(const script_player_hooks& hooks) {
  player = script_player{};
  player.hooks = hooks;
}

void script_set_state_writer(void (*writer)(std::FILE* out)) { state_writer = writer; }

void script_add_line(const std::string& line) { add_line(line); }

void script_read_from_stdin() {
  player.given = true;
  player.from_stdin = true;
  player.script_source = &std::cin;
}

bool script_read_file(const std::string& path) {
  std::ifstream check(path, std::ios::binary);
  if (!check) return false;
  std::string line;
  int number = player.lines_read;
  std::vector<script_command> commands;
  std::string error;
  while (read_line(check, line)) {
    commands.clear();
    if (!parse_script_line(line, ++number, commands, error)) script_error(number, error);
    for (const script_command& command : commands) player.tone_listings_left += command.kind == script_kind::tones;
  }
  player.script_file.open(path, std::ios::binary);
  if (!player.script_file) return false;
  player.given = true;
  player.script_source = &player.script_file;
  return true;
}

bool script_given() { return player.given; }

void script_set_end_when_used_up(bool end_program) { player.end_when_used_up = end_program; }

void script_keep_tones_for_listings() { player.tones_for_listings = true; }

void script_set_output_folder(const std::string& folder) { player.output_folder = folder; }

// In a replay the script plays as it did when recorded, command for command
// at the same looks, but the journal refuses what it hands over and puts in
// the recorded input instead: so its checks run at the recording's moments.
void script_input_needed() {
  // An `after` whose time has come without the clock moving on (after 0)
  // runs now, before the next input changes the screen.
  script_run_due(now());
  if (player.buttons.active) {
    if (player.buttons.seen) {
      // A reading saw the buttons: let the program act on them before the
      // next command arrives, or a key would come while a button is down.
      player.buttons.seen = false;
      if (player.buttons.remaining == 0) release_buttons();
      return;
    }
    // No reading saw them since the program last looked: the click is lost,
    // as on a screen that reads only keys.
    release_buttons();
  }
  for (;;) {
    script_command* command = next_command();
    if (command == nullptr) return script_ran_out();
    if (command->kind == script_kind::type) {
      type_next_character(*command);
      return;
    }
    const script_command current = *command;
    player.script.pop_front();
    if (!is_input_command(current)) {
      run_output(current);
      continue;
    }
    switch (current.kind) {
      case script_kind::key: keyboard_push(current.character, current.scan_code); break;
      case script_kind::click: press_buttons(current); break;
      case script_kind::wait:
        if (player.hooks.pass_time != nullptr) player.hooks.pass_time(current.seconds);
        break;
      default: break;
    }
    return;
  }
}

void script_input_offered() {
  // Only a key of what is queued already: reading standard input here would
  // stall a program that plays on by itself.
  if (player.script.empty()) return;
  script_command& command = player.script.front();
  if (command.kind == script_kind::type) {
    type_next_character(command);
  } else if (command.kind == script_kind::key) {
    keyboard_push(command.character, command.scan_code);
    player.script.pop_front();
  }
}

void script_mouse_reading() {
  if (player.buttons.active) {
    if (player.buttons.remaining > 0) {
      --player.buttons.remaining;
      player.buttons.seen = true;
      return;
    }
    release_buttons();
  }
  // A click that comes next is pressed for this very reading.
  script_command* command = next_command();
  if (command == nullptr || command->kind != script_kind::click) return;
  const script_command current = *command;
  player.script.pop_front();
  press_buttons(current);
  --player.buttons.remaining;
  player.buttons.seen = true;
}

// The `after` commands due by t run at their own moment, with the picture as
// the program left it then; the clock reads their moment while they run.
void script_run_due(double t) {
  while (!player.timed.empty() && player.timed.begin()->first <= t) {
    const script_command command = player.timed.begin()->second;
    player.timed.erase(player.timed.begin());
    run_output(command);
  }
}

void script_advance(double& clock, double t) {
  while (!player.timed.empty() && player.timed.begin()->first <= t) {
    if (player.timed.begin()->first > clock) clock = player.timed.begin()->first;
    script_run_due(clock);
  }
  clock = t;
}

void script_finish() {
  // Input can no longer reach the program; the outputs and checks still run,
  // and so do the `after` commands whose time has come.
  script_run_due(now());
  while (script_command* command = next_command()) {
    const script_command current = *command;
    player.script.pop_front();
    player.typed = 0;
    if (!is_input_command(current)) run_output(current);
    script_run_due(now());
  }
}

void script_note_tone(double start, double frequency_hz, double ticks) {
  if (player.tones_for_listings) {
    // A script read whole that asks for no more listings needs no tones.
    if (!player.from_stdin && player.tone_listings_left <= 0) {
      player.tones.clear();
      return;
    }
    if (player.from_stdin && player.tones.size() >= 2 * piped_tones_kept) {
      player.tones.erase(player.tones.begin(), player.tones.end() - static_cast<long>(piped_tones_kept));
    }
  }
  player.tones.push_back(played_tone{start, frequency_hz, ticks});
}

void script_note_problem(const std::string& line) { player.problems.push_back(line); }

const std::vector<played_tone>& script_tones() { return player.tones; }

const std::vector<std::string>& script_problems() { return player.problems; }

bool script_write_screen_png(const std::string& path) {
  std::vector<std::uint32_t> pixels;
  // The cursor in its visible phase, so that a picture shows where it is.
  render_frame(pixels, true);
  return write_png_file(path, frame_width(), frame_height(), pixels);
}

std::string script_text_dump() {
  std::string out;
  for (int row = 1; row <= text_rows(); ++row) {
    for (int column = 1; column <= 80; ++column) out += cp437_to_utf8(cell_character(row, column));
    out += '\n';
  }
  return out;
}

std::string script_colors_dump() {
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
