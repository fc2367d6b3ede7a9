/*
 * Turns one script line into at most one script_command. parse_script_line splits off the command
 * word, unwraps a leading `after`, finds the word in command_table and lets that row's routine
 * fill in the command; the help text is built from the same table. A routine that refuses its
 * arguments returns false with a message in `error`, and a command is appended only after its
 * checks have passed.
 */
#include "hosts/common/script_language.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>
#include <string_view>

#include "platform/cp437_utf8.h"
#include "platform/pc_scan_codes.h"

namespace {

struct named_key {
  const char* name;
  // 0 for a key that gives only a scan code, such as an arrow.
  int character;
  int scan_code;
};

// clang-format off
constexpr named_key named_keys[] = {
    {"Enter", 13, pc_scan::enter},     {"Esc", 27, pc_scan::escape},
    {"Tab", 9, pc_scan::tab},          {"Backspace", 8, pc_scan::backspace},
    {"Space", 32, pc_scan::space},     {"Up", 0, pc_scan::up},
    {"Down", 0, pc_scan::down},        {"Left", 0, pc_scan::left},
    {"Right", 0, pc_scan::right},      {"Home", 0, pc_scan::home},
    {"End", 0, pc_scan::end},          {"PgUp", 0, pc_scan::page_up},
    {"PgDn", 0, pc_scan::page_down},   {"Ins", 0, pc_scan::insert},
    {"Del", 0, pc_scan::del}};
// clang-format on

bool same_name(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both must end together, so neither "Ent" nor "Enters" matches "Enter".
  return i == a.size() && b[i] == '\0';
}

// Takes a whole word as a decimal number within a million of zero; "12x" fails on the x left over.
// The empty word is refused first because strtol would give 0 for it with nothing left over. Signs
// pass, so callers that want bare digits check for them.
bool parse_int(const std::string& word, int& value) {
  if (word.empty()) return false;
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

bool parse_seconds(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  // strtod also reads "inf" and "nan", which would make a wait without end or a time that cannot
  // be ordered.
  return *end == '\0' && std::isfinite(value) && value >= 0;
}

std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// A code 0..255 written as decimal digits after '#'.
bool parse_code(const std::string& digits, int& code) {
  // The digits are checked first because parse_int alone would take "+65".
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos && parse_int(digits, code) &&
         code >= 0 && code <= 255;
}

// Tries the forms in order: one code page 437 character, a key name in upper or lower case, F1 to
// F10, #N and 0#N. The single character comes first, so a lone F or # is that character, and the
// later forms need more behind it.
bool parse_key(const std::string& name, script_command& command, std::string& error) {
  std::string cp437;
  if (utf8_to_cp437(name, cp437) && cp437.size() == 1) {
    command.character = static_cast<unsigned char>(cp437[0]);
    command.scan_code = scan_code_of_character(command.character);
    return true;
  }
  for (const named_key& key : named_keys) {
    if (same_name(name, key.name)) {
      command.character = key.character;
      command.scan_code = key.scan_code;
      return true;
    }
  }
  int code = 0;
  // The last test refuses a sign that parse_int lets through: "F+5" is not F5.
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && parse_int(name.substr(1), code) && code >= 1 &&
      code <= 10 && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    command.character = 0;
    // Relies on the ten keys having consecutive scan codes: F3 is f1 + 2.
    command.scan_code = pc_scan::f1 + code - 1;
    return true;
  }
  if (name.size() >= 2 && name[0] == '#' && parse_code(name.substr(1), code)) {
    command.character = code;
    command.scan_code = scan_code_of_character(code);
    return true;
  }
  if (name.size() >= 3 && name.compare(0, 2, "0#") == 0 && parse_code(name.substr(2), code)) {
    // Here N is the scan code itself, while #N gives the character and has its scan code looked
    // up.
    command.character = 0;
    command.scan_code = code;
    return true;
  }
  error = "unknown key \"" + name + "\"";
  return false;
}

bool parse_cell(const std::string& row, const std::string& column, script_command& command, std::string& error) {
  // Checks fixed limits only, as the screen's mode can change before the command runs; `expect`
  // compares the row with text_rows() then.
  if (!parse_int(row, command.row) || command.row < 1 || command.row > 30 || !parse_int(column, command.column) ||
      command.column < 1 || command.column > 80) {
    error = "a cell is ROW 1..30 and COL 1..80";
    return false;
  }
  return true;
}

// A line split after its command word: the rest after the single blank
// that ends the word (blanks kept), and the rest's words.
struct line_parts {
  std::string word;
  std::string rest;
  std::vector<std::string> args;
};

using parse_routine = bool (*)(const line_parts& line, script_command& command, std::string& error);

bool parse_key_command(const line_parts& line, script_command& command, std::string& error) {
  command.kind = script_kind::key;
  // The rest keeps its blanks, so "key" and two blanks leave a rest of one blank, which passes
  // this test.
  if (line.rest.empty()) {
    error = "key needs a key";
    return false;
  }
  // "key  " (a lone blank) is the space bar; otherwise surrounding blanks go.
  return parse_key(line.args.size() == 1 ? line.args[0] : line.rest, command, error);
}

bool parse_type_command(const line_parts& line, script_command& command, std::string& error) {
  // Handed over one character at a time: a long line costs no more than its text.
  command.kind = script_kind::type;
  if (!utf8_to_cp437(line.rest, command.text)) {
    error = "type: a character code page 437 does not have";
    return false;
  }
  return true;
}

// Reads click and hold into the same kind, so the player needs one path for both. "click 5 10"
// gets buttons 1 and readings 1; "hold 5 10 2 3" gets buttons 2 and readings 3.
bool parse_pointer_command(const line_parts& line, script_command& command, std::string& error) {
  command.kind = script_kind::click;
  const auto& args = line.args;
  const bool hold = line.word == "hold";
  // The counts are tested before parse_cell so that args[0] and args[1] exist when they are read.
  if (args.size() < 2 || args.size() > (hold ? 4u : 3u) || (hold && args.size() != 4) ||
      !parse_cell(args[0], args[1], command, error)) {
    // A bad cell has left its own message, and an empty one means a wrong count; `error` must
    // therefore be empty on entry.
    if (error.empty()) error = hold ? "hold ROW COL BUTTONS N" : "click ROW COL [BUTTONS]";
    return false;
  }
  command.buttons = 1;
  if (args.size() >= 3 && (!parse_int(args[2], command.buttons) || command.buttons < 0 || command.buttons > 7)) {
    error = "buttons are 0..7 (1 left, 2 right, 4 middle)";
    return false;
  }
  command.readings = 1;
  if (hold && (!parse_int(args[3], command.readings) || command.readings < 1)) {
    error = "hold needs a count of readings of 1 or more";
    return false;
  }
  return true;
}

bool parse_wait_command(const line_parts& line, script_command& command, std::string& error) {
  command.kind = script_kind::wait;
  if (line.args.size() != 1 || !parse_seconds(line.args[0], command.seconds)) {
    error = "wait needs a number of seconds";
    return false;
  }
  return true;
}

// A template makes one plain function for each kind, so that command_table can hold them as
// function pointers.
template <script_kind kind>
bool parse_file_command(const line_parts& line, script_command& command, std::string& error) {
  command.kind = kind;
  // The whole rest is the name, so it may contain blanks.
  command.text = line.rest;
  if (line.rest.empty()) {
    error = line.word + " needs a file name";
    return false;
  }
  return true;
}

bool parse_expect_command(const line_parts& line, script_command& command, std::string& error) {
  command.kind = script_kind::expect;
  // ROW and COL, then the text exactly as it follows the blank after COL.
  std::istringstream in(line.rest);
  std::string row, column;
  in >> row >> column;
  // The place of the blank after COL: 3 for "3 5 Hi", whose text starts at 4. When the line ends
  // right at COL the stream has met its end and tellg fails, which the next test catches.
  const std::size_t text_at = static_cast<std::size_t>(in.tellg());
  if (!in || text_at >= line.rest.size() || !parse_cell(row, column, command, error)) {
    if (error.empty()) error = "expect ROW COL TEXT";
    return false;
  }
  // For "3 5 " the substring starts at the very end and is empty, which is refused, as an empty
  // text would match whatever the screen shows.
  if (!utf8_to_cp437(line.rest.substr(text_at + 1), command.text) || command.text.empty()) {
    error = "expect needs a text of code page 437 characters";
    return false;
  }
  return true;
}

// Nothing is refused here: an echo without text prints an empty line.
bool parse_echo_command(const line_parts& line, script_command& command, std::string&) {
  command.kind = script_kind::echo;
  command.text = line.rest;
  return true;
}

struct command_row {
  const char* name;
  const char* arguments;
  const char* help;
  parse_routine parse;  // nullptr: `after`, which wraps another command
};

// The help lists the rows in this order. Click and hold share a routine, which tells them apart by
// the command word.
const command_row command_table[] = {
    {"key", "KEY",
     "one key: a character, Enter Esc Tab Backspace Space, the arrows, Home End PgUp PgDn Ins Del, "
     "F1..F10, #N (code N) or 0#N (extended N)",
     parse_key_command},
    {"type", "TEXT", "the characters of TEXT, one each time the program looks for input", parse_type_command},
    {"click", "ROW COL [BUTTONS]",
     "the pointer to a text cell, buttons (1 left, 2 right, 4 middle) down for one "
     "reading",
     parse_pointer_command},
    {"hold", "ROW COL BUTTONS N", "the same, held for N pointer readings", parse_pointer_command},
    {"wait", "S", "S seconds pass before the next input", parse_wait_command},
    {"screen", "FILE", "the picture as a PNG file", parse_file_command<script_kind::screen>},
    {"text", "FILE", "the text cells, one row a line", parse_file_command<script_kind::text>},
    {"colors", "FILE", "the text cells' colours, two hex digits a cell", parse_file_command<script_kind::colors>},
    {"state", "FILE", "the game's state, name=value lines", parse_file_command<script_kind::state>},
    {"tones", "FILE", "the tones played so far: start, frequency, ticks", parse_file_command<script_kind::tones>},
    {"problems", "FILE", "the problems reported to the player so far", parse_file_command<script_kind::problems>},
    {"expect", "ROW COL TEXT", "ends the run (code 1) unless the screen shows TEXT there", parse_expect_command},
    {"echo", "TEXT", "TEXT on standard output", parse_echo_command},
    {"after", "S COMMAND", "an output or check COMMAND S seconds later, in the middle of the program's waits", nullptr},
};

// Upper and lower case matter here, unlike in key names: "Key" is an unknown command.
const command_row* find_command(const std::string& word) {
  for (const command_row& row : command_table) {
    if (word == row.name) return &row;
  }
  return nullptr;
}

// A line's command word (empty for a blank line or a comment) and the rest
// after the single blank that ends it.
struct split_line {
  // Both are views into the line that was split, which must outlive them.
  std::string_view word;
  std::string_view rest;
};

// Skips blanks and tabs before the word but only one blank after it: "  key  a" gives "key" and "
// a". A tab does not end the word.
split_line split_command_word(std::string_view line) {
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string_view::npos || line[start] == '#') return {};
  const std::size_t end = line.find(' ', start);
  if (end == std::string_view::npos) return {line.substr(start), {}};
  return {line.substr(start, end - start), line.substr(end + 1)};
}

}  // namespace

bool is_input_command(const script_command& command) {
  // A hold counts too, being stored as a click.
  return command.kind == script_kind::key || command.kind == script_kind::type || command.kind == script_kind::click ||
         command.kind == script_kind::wait;
}

bool parse_script_line(const std::string& raw_line, int line_number, std::vector<script_command>& commands,
                       std::string& error) {
  // read_line in the player keeps one character more than the limit, so a line cut short there is
  // still refused here.
  if (raw_line.size() > longest_script_line) {
    error = "a line is at most " + std::to_string(longest_script_line) + " characters";
    return false;
  }
  std::string_view line = raw_line;
  if (!line.empty() && line.back() == '\r') line.remove_suffix(1);  // scripts written on DOS

  // `after S` wraps one command, which may not be another `after`: read in
  // a loop over the one line, never by calling this again, nor by copying it.
  double after_seconds = -1;
  split_line split = split_command_word(line);
  if (split.word.empty()) return true;
  if (split.word == "after") {
    // S must follow the first blank at once. In "after  2 text a" the rest begins with a blank, so
    // the seconds are an empty word and the line is refused.
    const std::size_t seconds_end = split.rest.find(' ');
    if (seconds_end == std::string_view::npos ||
        !parse_seconds(std::string(split.rest.substr(0, seconds_end)), after_seconds)) {
      error = "after S COMMAND";
      return false;
    }
    split = split_command_word(split.rest.substr(seconds_end + 1));
    // The word is also empty when a # comment follows the seconds.
    if (split.word.empty() || split.word == "after") {
      error = "after runs one output or check command";
      return false;
    }
  }

  const line_parts parts{std::string(split.word), std::string(split.rest), words_of(std::string(split.rest))};
  const command_row* row = find_command(parts.word);
  // The null test protects the call below from a row without a routine.
  if (row == nullptr || row->parse == nullptr) {
    error = "unknown command \"" + parts.word + "\"";
    return false;
  }
  script_command command;
  command.line = line_number;
  if (!row->parse(parts, command, error)) return false;
  // Still -1 without an `after`, and parse_seconds accepts nothing below 0, so "after 0" counts as
  // wrapped.
  if (after_seconds >= 0) {
    // Can be asked only now, as the routine has just set the kind. Input is refused because timed
    // commands go through the player's run_output, which has no case for it.
    if (is_input_command(command)) {
      error = "after runs one output or check command";
      return false;
    }
    command.after_seconds = after_seconds;
  }
  // The player drops a `type` when its count, raised to 1 by the first character, equals the
  // text's size; with a size of 0 that would never happen.
  if (command.kind == script_kind::type && command.text.empty()) return true;
  commands.push_back(std::move(command));
  return true;
}

std::string script_help_text() {
  std::string text;
  std::size_t width = 0;
  for (const command_row& row : command_table) {
    // The 5 is two blanks in front, one between name and arguments, and at least two before the
    // help. The longest row, click, has 5 + 17 characters, which makes the width 27.
    width = std::max(width, std::string(row.name).size() + std::string(row.arguments).size() + 5);
  }
  for (const command_row& row : command_table) {
    std::string left = std::string("  ") + row.name + " " + row.arguments;
    // Only ever pads, since the width exceeds the longest left part by two.
    left.resize(width, ' ');
    text += left + row.help + "\n";
  }
  return text;
}
