/*
 * Checks one line of the script language and turns it into at most one script_command at the end
 * of the caller's list. The first word picks a branch, which fills in the command and appends it
 * after its arguments have passed, so a refused line adds nothing and leaves its message in
 * `error`. Keys and screen text are converted from UTF-8 to code page 437 on the way. `after`
 * parses the command it delays by calling the same parser again.
 */
#include "hosts/headless/script_commands.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <sstream>

#include "platform/cp437_utf8.h"
#include "platform/pc_scan_codes.h"

namespace {

// A key that has no character carries 0 there, and the scan code alone tells it apart.
struct named_key {
  const char* name;
  int character;
  int scan_code;
};

constexpr named_key named_keys[] = {
    {"Enter", 13, pc_scan::enter},     {"Esc", 27, pc_scan::escape},
    {"Tab", 9, pc_scan::tab},          {"Backspace", 8, pc_scan::backspace},
    {"Space", 32, pc_scan::space},     {"Up", 0, pc_scan::up},
    {"Down", 0, pc_scan::down},        {"Left", 0, pc_scan::left},
    {"Right", 0, pc_scan::right},      {"Home", 0, pc_scan::home},
    {"End", 0, pc_scan::end},          {"PgUp", 0, pc_scan::page_up},
    {"PgDn", 0, pc_scan::page_down},   {"Ins", 0, pc_scan::insert},
    {"Del", 0, pc_scan::del}};

// Compares without regard to case, so "enter" finds "Enter". The casts matter because tolower is
// undefined for negative char values.
bool same_name(const std::string& a, const char* b) {
  std::size_t i = 0;
  for (; i < a.size() && b[i] != '\0'; ++i) {
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
      return false;
    }
  }
  // Both must end together, or "Ent" would pass for "Enter".
  return i == a.size() && b[i] == '\0';
}

// Takes a whole decimal word, with a sign if there is one; "12x" fails because strtol stops at the
// x. The bounds keep the cast to int exact, and `value` is untouched on failure.
bool parse_int(const std::string& word, int& value) {
  if (word.empty()) return false;
  // strtol sets errno on overflow but does not clear it on success, so an old error would
  // otherwise refuse a good number.
  errno = 0;
  char* end = nullptr;
  const long v = std::strtol(word.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || v < -1000000 || v > 1000000) return false;
  value = static_cast<int>(v);
  return true;
}

// strtod also accepts "inf" and "nan", which the finite test turns away. Unlike parse_int, this
// may overwrite `value` even when it fails.
bool parse_seconds(const std::string& word, double& value) {
  if (word.empty()) return false;
  char* end = nullptr;
  value = std::strtod(word.c_str(), &end);
  return *end == '\0' && std::isfinite(value) && value >= 0;
}

// Runs of blanks disappear here, so text whose spacing counts is taken from the unsplit line
// instead.
std::vector<std::string> words_of(const std::string& text) {
  std::istringstream in(text);
  std::vector<std::string> words;
  std::string word;
  while (in >> word) words.push_back(word);
  return words;
}

// A code 0..255 written as decimal digits after '#'.
bool parse_code(const std::string& digits, int& code) {
  // The digit test comes first because parse_int would let a sign through: "255" passes, "256" and
  // "+5" do not.
  return !digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos &&
         parse_int(digits, code) && code >= 0 && code <= 255;
}

// The single character is tried first, so "F" is the letter, "5" the digit and "#" the sign
// itself; longer forms such as "F5", "#13" and "0#72" come afterwards. The length is measured
// after conversion, since one accented letter takes several bytes in UTF-8.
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
  // F1 to F10 have consecutive scan codes, so F3 is f1 + 2; F11 and F12 do not continue that run.
  // The last test refuses a sign, as in "F+5".
  if (name.size() >= 2 && (name[0] == 'F' || name[0] == 'f') && parse_int(name.substr(1), code) &&
      code >= 1 && code <= 10 && name.find_first_not_of("0123456789", 1) == std::string::npos) {
    command.character = 0;
    command.scan_code = pc_scan::f1 + code - 1;
    return true;
  }
  if (name.size() >= 2 && name[0] == '#' && parse_code(name.substr(1), code)) {
    command.character = code;
    command.scan_code = scan_code_of_character(code);
    return true;
  }
  // "0#72" gives character 0 with scan code 72, whereas "#72" gives character 72 and looks its
  // scan code up.
  if (name.size() >= 3 && name.compare(0, 2, "0#") == 0 && parse_code(name.substr(2), code)) {
    command.character = 0;
    command.scan_code = code;
    return true;
  }
  error = "unknown key \"" + name + "\"";
  return false;
}

// Row and column count from 1. They may already be stored in `command` when this fails, so callers
// must drop the command then.
bool parse_cell(const std::string& row, const std::string& column, script_command& command,
                std::string& error) {
  if (!parse_int(row, command.row) || command.row < 1 || command.row > 30 ||
      !parse_int(column, command.column) || command.column < 1 || command.column > 80) {
    error = "a cell is ROW 1..30 and COL 1..80";
    return false;
  }
  return true;
}

}  // namespace

// `hold` counts too, because it is parsed into the click kind.
bool is_input_command(const script_command& command) {
  return command.kind == script_kind::key || command.kind == script_kind::type || command.kind == script_kind::click ||
         command.kind == script_kind::wait;
}

// True means the line is acceptable, not that a command was added: blank lines, comments and an
// empty `type` add none. `error` should be empty on entry, since some branches put in their own
// message only when it still is.
bool parse_script_line(const std::string& raw_line, int line_number,
                       std::vector<script_command>& commands, std::string& error) {
  std::string line = raw_line;
  if (!line.empty() && line.back() == '\r') line.pop_back();  // scripts written on DOS
  const std::size_t start = line.find_first_not_of(" \t");
  if (start == std::string::npos || line[start] == '#') return true;

  // A blank ends the command word but a tab does not, so "key", a tab and "Enter" read as one
  // unknown word.
  const std::size_t word_end = line.find(' ', start);
  const std::string word = line.substr(start, word_end == std::string::npos ? std::string::npos : word_end - start);
  // The rest after the single blank that ends the command word, blanks kept.
  const std::string rest = word_end == std::string::npos ? std::string() : line.substr(word_end + 1);
  const std::vector<std::string> args = words_of(rest);

  script_command command;
  command.line = line_number;

  if (word == "key") {
    command.kind = script_kind::key;
    // "key  " (a lone blank) is the space bar; otherwise surrounding blanks go.
    const std::string name = args.size() == 1 ? args[0] : rest;
    // "key" followed by a single blank also ends up here, because that blank is the separator and
    // leaves nothing after it.
    if (rest.empty()) {
      error = "key needs a key";
      return false;
    }
    if (!parse_key(name, command, error)) return false;
    commands.push_back(command);
    return true;
  }
  if (word == "type") {
    std::string cp437;
    if (!utf8_to_cp437(rest, cp437)) {
      error = "type: a character code page 437 does not have";
      return false;
    }
    // Handed over one character at a time: a long line costs no more than its text.
    command.kind = script_kind::type;
    command.text = cp437;
    if (!cp437.empty()) commands.push_back(command);
    return true;
  }
  if (word == "click" || word == "hold") {
    command.kind = script_kind::click;
    const bool hold = word == "hold";
    // `click` takes 2 or 3 words and `hold` exactly 4. The count is tested before the cell is
    // parsed, so args[0] and args[1] exist by then.
    if (args.size() < 2 || args.size() > (hold ? 4u : 3u) || (hold && args.size() != 4) ||
        !parse_cell(args[0], args[1], command, error)) {
      // A message from parse_cell is more exact than the general form, so it is kept.
      if (error.empty()) error = hold ? "hold ROW COL BUTTONS N" : "click ROW COL [BUTTONS]";
      return false;
    }
    command.buttons = 1;
    // The buttons add up as bits: 3 is left and right together, and 0 is none.
    if (args.size() >= 3 && (!parse_int(args[2], command.buttons) || command.buttons < 0 || command.buttons > 7)) {
      error = "buttons are 0..7 (1 left, 2 right, 4 middle)";
      return false;
    }
    command.readings = 1;
    if (hold && (!parse_int(args[3], command.readings) || command.readings < 1)) {
      error = "hold needs a count of readings of 1 or more";
      return false;
    }
    commands.push_back(command);
    return true;
  }
  if (word == "after") {
    // after S COMMAND: S seconds, then any output or check command.
    const std::size_t seconds_end = rest.find(' ');
    double seconds = 0;
    std::vector<script_command> timed;
    // In "after 2.5 screen a.png" the seconds are "2.5" and the rest goes back through the parser.
    // A second blank after `after` leaves the seconds empty and is refused.
    if (seconds_end == std::string::npos || !parse_seconds(rest.substr(0, seconds_end), seconds)) {
      error = "after S COMMAND";
      return false;
    }
    // The same line number is passed on, so the delayed command carries the line it was written
    // on.
    if (!parse_script_line(rest.substr(seconds_end + 1), line_number, timed, error)) return false;
    // The size test guards timed[0], since a comment or blank line parses well but yields no
    // command. A nested `after` shows by its after_seconds of 0 or more.
    if (timed.size() != 1 || is_input_command(timed[0]) || timed[0].after_seconds >= 0) {
      error = "after runs one output or check command";
      return false;
    }
    timed[0].after_seconds = seconds;
    commands.push_back(timed[0]);
    return true;
  }
  if (word == "wait") {
    command.kind = script_kind::wait;
    if (args.size() != 1 || !parse_seconds(args[0], command.seconds)) {
      error = "wait needs a number of seconds";
      return false;
    }
    commands.push_back(command);
    return true;
  }
  const struct {
    const char* name;
    script_kind kind;
  } file_commands[] = {{"screen", script_kind::screen}, {"text", script_kind::text},
                       {"colors", script_kind::colors}, {"state", script_kind::state},
                       {"tones", script_kind::tones},   {"problems", script_kind::problems}};
  for (const auto& file_command : file_commands) {
    if (word == file_command.name) {
      command.kind = file_command.kind;
      // The whole remainder is the file name, so it may contain blanks.
      command.text = rest;
      if (rest.empty()) {
        error = word + " needs a file name";
        return false;
      }
      commands.push_back(command);
      return true;
    }
  }
  if (word == "expect") {
    command.kind = script_kind::expect;
    // ROW and COL, then the text exactly as it follows the blank after COL.
    std::istringstream in(rest);
    std::string row, column;
    in >> row >> column;
    // For "expect 1 2 Hi" this is 3, just past COL, and the text starts at 4; further blanks would
    // belong to the text. With nothing after COL, tellg may give -1, which becomes a huge size_t
    // and fails the range test below.
    const std::size_t text_at = static_cast<std::size_t>(in.tellg());
    if (!in || text_at >= rest.size() || !parse_cell(row, column, command, error)) {
      if (error.empty()) error = "expect ROW COL TEXT";
      return false;
    }
    // text_at is below the size here, so substr cannot throw; a lone blank after COL gives an
    // empty text, which is refused.
    if (!utf8_to_cp437(rest.substr(text_at + 1), command.text) || command.text.empty()) {
      error = "expect needs a text of code page 437 characters";
      return false;
    }
    commands.push_back(command);
    return true;
  }
  if (word == "echo") {
    command.kind = script_kind::echo;
    // Kept as written, without conversion to code page 437, and it may be empty.
    command.text = rest;
    commands.push_back(command);
    return true;
  }
  // Command words are matched exactly, unlike key names: "Key" ends here.
  error = "unknown command \"" + word + "\"";
  return false;
}
