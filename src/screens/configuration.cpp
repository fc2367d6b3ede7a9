#include "screens/configuration.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "console/boxes.h"
#include "console/events.h"
#include "console/keys.h"
#include "console/letter_case.h"
#include "console/program_end.h"
#include "console/text_output.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "core/numbers.h"
#include "platform/cp437_glyphs.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

// What loading found about the file, for the saving at Enter.
struct config_file_state {
  bool left_alone = false;   // not a regular file, or unreadable: never replaced
  bool read_only = false;    // read, but not to be replaced
  std::string text_as_read;  // the settings as they would be written back
};
config_file_state config_file;

std::string config_file_name() { return std::string(product_name) + ".CFG"; }

void report_config_problem(const std::string& text) { report_problem(std::string(product_name) + ": " + text); }

bool is_digit(char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; }

// A key cap in a help line, followed by what the key does.
void write_key_help(const std::string& key, const std::string& meaning) {
  set_colors(colour::blue, colour::cyan);
  print_text(key);
  set_colors(colour::brown, colour::black);
  print_text(meaning);
}

// A horizontal divider joined to both sides of a 14-column box frame.
void write_box_divider(int row, int column) {
  locate(row, column);
  print_text(glyph::double_vertical_right + std::string(12, glyph::double_horizontal) + glyph::double_vertical_left);
}

void draw_configuration_screen() {
  draw_shadow_box(2, 25, 4, 55, colour::cyan, colour::blue);
  print_at(3, 27, colour::yellow, colour::blue, std::string(product_name) + " ");
  set_colors(colour::brown);
  print_text("Game Configuration");

  draw_shadow_box(19, 2, 23, 78, colour::magenta, colour::black);
  locate(20, 4);
  write_key_help(" Tab ", " between the boxes       ");
  write_key_help(" + ", " or ");
  write_key_help(" - ", " to change the highlighted option");
  print_at(21, 4, colour::magenta, colour::black, std::string(74, glyph::double_horizontal));
  locate(22, 4);
  write_key_help(" Enter ", " to accept the options & continue        ");
  write_key_help(" Esc ", " to quit the program");

  draw_shadow_box(7, 3, 11, 16, colour::red, colour::cyan);
  write_box_divider(9, 3);
  print_at(8, 5, colour::brown, colour::cyan, "Video Mode");

  draw_shadow_box(12, 22, 16, 35, colour::red, colour::cyan);
  write_box_divider(14, 22);
  print_at(13, 24, colour::brown, colour::cyan, "Audio Mode");

  draw_shadow_box(10, 38, 12, 78, colour::red, colour::cyan);
  print_at(10, 73, colour::red, colour::cyan, std::string(1, glyph::double_horizontal_down));
  print_at(11, 73, colour::red, colour::cyan, std::string(1, glyph::double_vertical));
  print_at(12, 73, colour::red, colour::cyan, std::string(1, glyph::double_horizontal_up));
  print_at(11, 40, colour::brown, colour::cyan, "Game Speed");
  set_colors(colour::black);
  print_text(" (1 = Slow, 99 = Fast)");
}

void draw_values(int highlighted) {
  auto select_colors = [highlighted](int option) {
    if (option == highlighted)
      set_colors(colour::yellow, colour::blue);
    else
      set_colors(colour::blue, colour::cyan);
  };
  select_colors(1);
  locate(10, 8);
  print_text(upper_case(game.config_lines[1]));
  select_colors(2);
  locate(15, 24);
  print_text(upper_case(game.config_lines[2]));
  select_colors(3);
  locate(11, 75);
  // The speed in force, which is what the battle will use.
  print_using("##", {game.game_speed});
}

bool is_change_key(int code) {
  switch (code) {
    case key::plus: case key::minus: case key::space: case key::up: case key::down:
    case key::left: case key::right: case key::insert: case key::del:
      return true;
    default:
      return false;
  }
}

bool is_speed_up_key(int code) {
  return code == key::plus || code == key::up || code == key::right || code == key::space || code == key::insert;
}

void change_option(int option, int code) {
  auto& lines = game.config_lines;
  if (option == 1) {
    if (lines[1] == "EGA") {
      lines[1] = "VGA";
      game.video_mode = 12;
    } else {
      lines[1] = "EGA";
      game.video_mode = 9;
    }
  } else if (option == 2) {
    if (lines[2].compare(0, 5, "SOUND") == 0) {
      lines[2] = "NO SOUND";
      game.sound_on = false;
    } else {
      // Eight characters, so that it covers a "NO SOUND" shown before.
      lines[2] = "SOUND   ";
      game.sound_on = true;
    }
  } else {
    game.game_speed = static_cast<int>(round_even(leading_number(lines[3])));
    if (is_speed_up_key(code))
      game.game_speed = game.game_speed == 99 ? 1 : game.game_speed + 1;
    else
      game.game_speed = game.game_speed == 1 ? 99 : game.game_speed - 1;
    lines[3] = std::to_string(game.game_speed);
  }
}

void show_processing_notice() {
  draw_shadow_box(12, 25, 14, 55, colour::red, colour::black);
  print_at(13, 28, colour::light_magenta, colour::black, "Processing--  ");
  set_colors(colour::brown);
  print_text("Stand by...");
}

// The three lines as the file holds them.
std::string settings_text() {
  std::string text;
  for (int line = 1; line <= 3; ++line) text += trim_trailing_blanks(upper_case(game.config_lines[line])) + "\r\n";
  return text;
}

// The file is replaced in one step, so that an interrupted write never leaves
// a damaged one behind. A failure is reported and the run goes on with the
// settings chosen.
void write_configuration() {
  const std::string name = config_file_name();
  const std::string text = settings_text();
  if (config_file.left_alone) return;  // the player was told at loading
  if (config_file.read_only) {
    // Made read-only to keep these settings: only a change is worth a word.
    if (text != config_file.text_as_read)
      report_config_problem(name + " is read-only: the settings chosen are not saved");
    return;
  }
  if (!replace_file(name, text)) report_config_problem("saving the settings failed: " + last_file_error());
}

// Reads the first three lines of the file into config_lines. False when the
// file is missing, empty or short (a file that was there is then deleted,
// unless read-only), or cannot be read (it is then left alone).
bool read_configuration_file(const std::string& name) {
  // Read-only access is enough to take the settings: a file the player made
  // read-only still counts. A missing file and an empty one are the same case.
  int lines_read = 0;
  if (file_exists(name)) {
    int file = free_file_number();
    if (!open_lines(file, name, "input")) {
      config_file.left_alone = true;
      report_config_problem(last_file_error() + ": the default settings are used, and the file is left alone");
      return false;
    }
    config_file.read_only = file_is_read_only(file);
    while (lines_read < 3 && !at_end(file)) game.config_lines[++lines_read] = read_line(file);
    close_file(file);
  }
  if (lines_read == 3) return true;
  if (file_exists(name) && !config_file.read_only) delete_file(name);
  return false;
}

}  // namespace

double leading_number(const std::string& line) {
  // Read as BASIC's VAL does: a sign, digits with at most one decimal point,
  // then an exponent (E or D, a sign, digits) if digits follow it.
  std::size_t i = line.find_first_not_of(' ');
  if (i == std::string::npos) return 0;
  std::string number;
  if (line[i] == '+' || line[i] == '-') number += line[i++];
  bool has_digits = false;
  while (i < line.size() && is_digit(line[i])) {
    number += line[i++];
    has_digits = true;
  }
  if (i < line.size() && line[i] == '.') {
    number += line[i++];
    while (i < line.size() && is_digit(line[i])) {
      number += line[i++];
      has_digits = true;
    }
  }
  if (!has_digits) return 0;
  if (i < line.size()) {
    int marker = std::toupper(static_cast<unsigned char>(line[i]));
    if (marker == 'E' || marker == 'D') {
      std::string exponent = "e";
      std::size_t j = i + 1;
      if (j < line.size() && (line[j] == '+' || line[j] == '-')) exponent += line[j++];
      // An exponent letter without digits ends the number before it.
      if (j < line.size() && is_digit(line[j])) {
        while (j < line.size() && is_digit(line[j])) exponent += line[j++];
        number += exponent;
      }
    }
  }
  return std::strtod(number.c_str(), nullptr);
}

void load_default_config() {
  game.config_lines[1] = "EGA";
  game.config_lines[2] = "SOUND";
  game.config_lines[3] = "50";
}

void load_configuration() {
  config_file = config_file_state{};
  if (!read_configuration_file(config_file_name())) load_default_config();
  validate_configuration();
  config_file.text_as_read = settings_text();
}

void validate_configuration() {
  auto& lines = game.config_lines;
  if (upper_case(lines[1].substr(0, 3)) == "VGA") {
    game.video_mode = 12;
  } else {
    lines[1] = "EGA";
    game.video_mode = 9;
  }
  if (upper_case(lines[2].substr(0, 5)) == "NO SO") {
    game.sound_on = false;
  } else {
    lines[2] = "SOUND";
    game.sound_on = true;
  }
  double speed = leading_number(lines[3]);
  if (!(speed >= 1 && speed <= 99)) {
    lines[3] = "50";
    speed = 50;
  }
  game.game_speed = static_cast<int>(round_even(speed));
}

void run_configuration() {
  fill_background(colour::cyan, colour::red, colour::red);
  load_configuration();
  draw_configuration_screen();
  int highlighted = 1;
  for (;;) {
    draw_values(highlighted);
    {
      const waiting_for menu(game_wait::menu);
      wait_event();
    }
    int code = game.key_code;
    if (code == key::tab) {
      highlighted = highlighted % 3 + 1;
    } else if (is_change_key(code)) {
      change_option(highlighted, code);
    } else if (code == key::enter) {
      show_processing_notice();
      write_configuration();
      return;
    } else if (code == key::escape) {
      shut_down();
    }
  }
}
