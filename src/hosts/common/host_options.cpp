/*
 * Reads a host's options from a command line or a page query by matching each argument against a
 * table of rows. The functions that build rows bind each one to a field of the caller's options,
 * so reading an argument means finding its row and calling apply, which checks the text and stores
 * it. A query is first rewritten as command line arguments and then takes the same path. Reading
 * stops at the first problem, and fields set by earlier arguments keep their new values. Checks
 * that span several options run after the rows: the level check in read_options, the online ones
 * in online_options_problem.
 */
#include "hosts/common/host_options.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Centuries count only when 400 divides them: 2000 is a leap year, 1900 is not.
bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

bool all_digits(const std::string& text) {
  return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// One of the choices a row's value names ("1|2|both").
bool one_of(const std::string& value, const std::string& choices) {
  std::size_t start = 0;
  for (;;) {
    const std::size_t end = choices.find('|', start);
    // Compares the value with the whole piece between two bars, so "bot" does not pass for "both".
    // The last piece has no bar after it and runs to the end.
    if (choices.compare(start, end == std::string::npos ? std::string::npos : end - start, value) == 0) {
      return !value.empty();
    }
    if (end == std::string::npos) return false;
    start = end + 1;
  }
}

std::string choices_in_words(const std::string& choices) {
  std::string words = choices;
  const std::size_t last = words.rfind('|');
  // The last bar is replaced first, which leaves only those that become commas: "1|2|both" turns
  // into "1|2 or both", then "1, 2 or both".
  if (last != std::string::npos) words.replace(last, 1, " or ");
  for (std::size_t bar = words.find('|'); bar != std::string::npos; bar = words.find('|')) words.replace(bar, 1, ", ");
  return words;
}

option_row flag_row(const char* name, const char* help, bool& target, bool value_set) {
  // The row keeps a reference to the target, so the options must outlive the rows. value_set is
  // what the flag's presence stores: false for no-sound, true for host.
  return option_row{name, nullptr, help, [&target, value_set](const std::string&, std::string&) {
                      target = value_set;
                      return true;
                    }};
}

option_row choice_row(const char* name, const char* choices, const char* help, std::string& target) {
  // Only the pointer to the choices is captured, so the text must live as long as the row; the
  // string literals passed in this file do.
  return option_row{name, choices, help, [&target, choices](const std::string& value, std::string& problem) {
                      if (!one_of(value, choices)) {
                        problem = "needs " + choices_in_words(choices);
                        return false;
                      }
                      target = value;
                      return true;
                    }};
}

const option_row* find_row(const std::vector<option_row>& rows, const std::string& name) {
  for (const option_row& row : rows) {
    // The result points into the caller's vector and holds only while that vector is neither
    // changed nor destroyed.
    if (row.name == name) return &row;
  }
  return nullptr;
}

options_read refused(const std::string& problem) {
  options_read read;
  read.ok = false;
  read.problem = problem;
  return read;
}

}  // namespace

std::vector<option_row> shared_option_rows(shared_options& options, bool with_folder) {
  std::vector<option_row> rows;
  rows.push_back({"seed", "N", "seed the random source with N: the same battlefields in every host",
                  [&options](const std::string& value, std::string& problem) {
                    // Parsed into a local first, so a refused value leaves options.seed as it was,
                    // unset if no seed was given before.
                    std::uint64_t seed = 0;
                    if (!parse_seed_option(value, seed)) {
                      problem = "needs a whole number";
                      return false;
                    }
                    options.seed = seed;
                    return true;
                  }});
  rows.push_back({"clock", "\"YYYY-MM-DD HH:MM:SS\"", "the clock the game starts with (it reads the date of a set)",
                  [&options](const std::string& value, std::string& problem) {
                    int parts[6];
                    if (!parse_clock_option(value, parts)) {
                      problem = "needs \"YYYY-MM-DD HH:MM:SS\"";
                      return false;
                    }
                    options.clock = std::array<int, 6>{parts[0], parts[1], parts[2], parts[3], parts[4], parts[5]};
                    return true;
                  }});
  rows.push_back(
      choice_row("computer", "1|2|both", "the computer plays that side (both: a demonstration)", options.computer));
  rows.push_back(choice_row("level", "easy|fair|sharp", "how well the computer aims (fair)", options.level));
  rows.push_back(flag_row("no-sound", "make no sound (the game keeps its pace)", options.sound, false));
  rows.push_back(flag_row("no-mouse", "install no mouse driver", options.mouse, false));
  if (with_folder) {
    rows.push_back({"dir", "DIR", "the game's folder (its Cannonix.CFG and Cannonix.Dat)",
                    [&options](const std::string& value, std::string& problem) {
                      if (value.empty()) {
                        problem = "needs a folder";
                        return false;
                      }
                      options.directory = value;
                      return true;
                    }});
  }
  return rows;
}

std::vector<option_row> online_option_rows(online_options& options) {
  // A code is checked only for being present; its form is not judged here.
  auto code_row = [](const char* name, const char* help, std::string& target) {
    return option_row{name, "CODE", help, [&target](const std::string& value, std::string& problem) {
                        if (value.empty()) {
                          problem = "needs a code";
                          return false;
                        }
                        target = value;
                        return true;
                      }};
  };
  std::vector<option_row> rows;
  rows.push_back(flag_row("host", "play a friend on another machine: show a match code to send them and wait",
                          options.host, true));
  rows.push_back(
      code_row("join", "join the friend whose match code this is (their machine is the host)", options.join));
  rows.push_back(code_row("watch", "follow the set of this watch code, without playing", options.watch));
  rows.push_back({"broker", "URL", "the MQTT broker of an online set (CANNONIX_BROKER, else mqtt://127.0.0.1:1883)",
                  [&options](const std::string& value, std::string& problem) {
                    if (value.empty()) {
                      problem = "needs an address";
                      return false;
                    }
                    options.broker = value;
                    return true;
                  }});
  rows.push_back({"online-timeout", "S", "how long an online set waits for a player who is away (60)",
                  [&options](const std::string& value, std::string& problem) {
                    char* end = nullptr;
                    const long seconds = std::strtol(value.c_str(), &end, 10);
                    // The end pointer must reach the end of the text, so "60s" is refused. A
                    // number too large for long comes back as the largest long and fails the upper
                    // limit.
                    if (value.empty() || *end != '\0' || seconds < 1 || seconds > 3600) {
                      problem = "needs whole seconds from 1 to 3600";
                      return false;
                    }
                    options.timeout_seconds = static_cast<int>(seconds);
                    return true;
                  }});
  return rows;
}

std::string online_options_problem(const online_options& options, const shared_options& shared) {
  // Counts the ways into an online set that were asked for; none is fine, as the set is then
  // played without a friend elsewhere.
  const int ways = (options.host ? 1 : 0) + (options.join.empty() ? 0 : 1) + (options.watch.empty() ? 0 : 1);
  if (ways > 1) return "--host, --join and --watch do not go together";
  if (ways == 0 && !options.broker.empty()) return "--broker needs --host, --join or --watch";
  // A timeout other than the default 60 is the sign that the option was given, so this number must
  // match the default in online_options.
  if (ways == 0 && options.timeout_seconds != 60) return "--online-timeout needs --host, --join or --watch";
  if (!options.watch.empty() && !shared.computer.empty()) return "--watch plays no side: no --computer";
  return std::string();
}

std::string online_broker(const online_options& options) {
  if (!options.broker.empty()) return options.broker;
  const char* from_environment = std::getenv("CANNONIX_BROKER");
  // A variable that is set but empty counts as not set.
  if (from_environment != nullptr && *from_environment != '\0') return from_environment;
  return "mqtt://127.0.0.1:1883";
}

option_row max_seconds_row(double& seconds) {
  return option_row{"max-seconds", "S", "end the run (code 2) once S seconds have passed",
                    [&seconds](const std::string& value, std::string& problem) {
                      char* end = nullptr;
                      const double read = std::strtod(value.c_str(), &end);
                      // From a digit or a point on: strtod alone would take blanks, signs and "inf".
                      const bool starts = !value.empty() &&
                                          (std::isdigit(static_cast<unsigned char>(value[0])) != 0 || value[0] == '.');
                      // Text left after the number, as in "1.5s", is refused, and so is "1e999",
                      // which overflows to infinity.
                      if (!starts || *end != '\0' || !std::isfinite(read)) {
                        problem = "needs a number of seconds";
                        return false;
                      }
                      seconds = read;
                      return true;
                    }};
}

options_read read_options(const std::vector<option_row>& rows, const std::vector<std::string>& arguments,
                          const shared_options& shared, const std::string& shown_prefix) {
  options_read read;
  for (std::size_t i = 0; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    // An empty argument, a lone "-" and anything without a leading dash are operands, kept in
    // their order.
    if (argument.size() < 2 || argument[0] != '-') {
      read.operands.push_back(argument);
      continue;
    }
    const std::size_t equals = argument.find('=');
    // Only a double dash form is split at "="; the first one counts, so a value may contain more
    // of them.
    const bool joined = argument.rfind("--", 0) == 0 && equals != std::string::npos;
    const std::string written = joined ? argument.substr(0, equals) : argument;
    const std::string name = written.rfind("--", 0) == 0 ? written.substr(2) : written.substr(1);
    // One dash never finds a row: "-seed" is reported as unknown even though "seed" exists.
    const option_row* row = written.rfind("--", 0) == 0 ? find_row(rows, name) : nullptr;
    if (row == nullptr) {
      options_read unknown = refused("unknown option " + (shown_prefix.empty() ? name : written));
      unknown.unknown_option = name;
      return unknown;
    }
    const std::string shown = shown_prefix + row->name;
    std::string value;
    // A flag does not take the following argument, so in "--no-sound file" the word file stays an
    // operand.
    if (row->value == nullptr) {
      // A flag: "--no-sound", "--no-sound=1" or "--no-sound=true" (the page's "?no-sound=1").
      value = joined ? argument.substr(equals + 1) : "";
      if (!value.empty() && value != "1" && value != "true") {
        return refused(shown + " takes 1, true or no value, not \"" + value + "\"");
      }
      // A flag's apply gets an empty value whichever of the accepted forms was written.
      value.clear();
    } else if (joined) {
      value = argument.substr(equals + 1);
    } else if (i + 1 < arguments.size()) {
      // The next argument is taken whatever it looks like, and the increment keeps the loop from
      // reading it again. "--seed --clock" therefore offers "--clock" as the seed, which is
      // refused.
      value = arguments[++i];
    } else {
      return refused(shown + " needs a value");
    }
    std::string problem;
    if (!row->apply(value, problem)) return refused(shown + " " + problem);
    // Returning here also skips the level check below, so --level without --computer does not get
    // in the way of such a row. ended_by points into rows, which must outlive the result.
    if (row->ends_reading) {
      read.ended_by = row;
      return read;
    }
  }
  // Checked after the loop so that --level may come before --computer.
  if (!shared.level.empty() && shared.computer.empty()) {
    return refused(shown_prefix + "level needs " + shown_prefix + "computer: the level is the computer's");
  }
  return read;
}

options_read read_query(const std::vector<option_row>& rows, const std::string& query, const shared_options& shared) {
  return read_options(rows, query_arguments(query), shared, "");
}

std::string options_help(const std::vector<option_row>& rows) {
  const auto left_part = [](const option_row& row) {
    return "  --" + row.name + (row.value != nullptr ? std::string(" ") + row.value : "");
  };
  std::size_t width = 0;
  // The column is as wide as the longest left part plus two blanks: "  --seed N" has 10 characters
  // and asks for 12.
  for (const option_row& row : rows) width = std::max(width, left_part(row).size() + 2);
  std::string text;
  for (const option_row& row : rows) {
    std::string left = left_part(row);
    left.resize(width, ' ');
    text += left + row.help + "\n";
  }
  return text;
}

std::vector<std::string> query_arguments(const std::string& query) {
  const auto decoded = [](const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
      const char c = text[i];
      if (c == '+') {
        // In a query a plus stands for a blank; a real plus arrives as %2B.
        out += ' ';
      } else if (c == '%' && i + 2 < text.size() && std::isxdigit(static_cast<unsigned char>(text[i + 1])) &&
                 std::isxdigit(static_cast<unsigned char>(text[i + 2]))) {
        // Two hex digits become one byte, so "%3A" gives a colon, and the index then skips them. A
        // percent sign without two hex digits after it is kept as it is.
        out += static_cast<char>(std::strtol(text.substr(i + 1, 2).c_str(), nullptr, 16));
        i += 2;
      } else {
        out += c;
      }
    }
    return out;
  };
  std::vector<std::string> arguments;
  std::size_t start = !query.empty() && query[0] == '?' ? 1 : 0;
  while (start < query.size()) {
    std::size_t end = query.find('&', start);
    if (end == std::string::npos) end = query.size();
    const std::string pair = query.substr(start, end - start);
    // Moved on before the empty pair is skipped; otherwise "a&&b" would keep the loop at the same
    // place.
    start = end + 1;
    if (pair.empty()) continue;
    const std::size_t equals = pair.find('=');
    // The pair is split before it is decoded, so an encoded "&" or "=" inside a value does not cut
    // it.
    const std::string name = decoded(pair.substr(0, equals));
    const std::string value = equals == std::string::npos ? "" : decoded(pair.substr(equals + 1));
    // Always joined: a value is never read as an option of its own.
    arguments.push_back("--" + name + (equals == std::string::npos ? "" : "=" + value));
  }
  return arguments;
}

bool parse_seed_option(const std::string& text, std::uint64_t& seed) {
  // Digits only: strtoull itself would skip blanks and take a sign.
  if (!all_digits(text)) return false;
  char* end = nullptr;
  // strtoull sets errno on overflow but does not clear it on success, so an older error would
  // otherwise refuse a good seed. 18446744073709551616, one past the 64-bit range, is caught this
  // way.
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (*end != '\0' || errno != 0) return false;
  seed = value;
  return true;
}

bool parse_clock_option(const std::string& text, int (&parts)[6]) {
  // Exactly "YYYY-MM-DD HH:MM:SS": sscanf alone would take blanks and signs.
  static const char shape[] = "dddd-dd-dd dd:dd:dd";
  // sizeof counts the closing zero byte, so 20 - 1 leaves the 19 characters the text must have.
  if (text.size() != sizeof shape - 1) return false;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    // A "d" in the shape asks for a digit, and any other character must match exactly.
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return false;
  }
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                  &parts[5]) != 6) {
    return false;
  }
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = parts[0], month = parts[1], day = parts[2];
  // The month is checked before it is used as an index into month_days.
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  // February gets its extra day here: 2000-02-29 passes with 28 + 1 days, while 1900-02-29 fails.
  const int days = month_days[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
  return day <= days && parts[3] >= 0 && parts[3] < 24 && parts[4] >= 0 && parts[4] < 60 && parts[5] >= 0 &&
         parts[5] < 60;
}
