// The hosts' script language, line by line: a line is either refused with
// a reason and adds nothing, or adds commands that are all well formed. A
// line longer than a script line may be is always refused; long lines of
// nested afters are reached (scripts/fuzz.sh gives this target a large
// -max_len, and its corpus starts from one).
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/common/script_language.h"

namespace {

bool well_formed(const script_command& c) {
  switch (c.kind) {
    case script_kind::key: return c.character >= 0 && c.character <= 255 && c.scan_code >= 0 && c.scan_code <= 255;
    case script_kind::type: return !c.text.empty();
    case script_kind::click:
      return c.row >= 1 && c.row <= 30 && c.column >= 1 && c.column <= 80 && c.buttons >= 0 && c.buttons <= 7 &&
             c.readings >= 1;
    case script_kind::wait: return c.seconds >= 0;
    case script_kind::expect: return c.row >= 1 && c.row <= 30 && c.column >= 1 && c.column <= 80 && !c.text.empty();
    case script_kind::echo: return true;
    default: return !c.text.empty();  // the output commands name a file
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string script(reinterpret_cast<const char*>(data), size);
  std::vector<script_command> commands;
  std::size_t start = 0;
  for (int number = 1; start <= script.size(); ++number) {
    std::size_t end = script.find('\n', start);
    if (end == std::string::npos) end = script.size();
    const std::string line = script.substr(start, end - start);
    start = end + 1;

    const std::size_t before = commands.size();
    std::string error;
    if (!parse_script_line(line, number, commands, error)) {
      if (error.empty() || commands.size() != before) __builtin_trap();
      continue;
    }
    if (line.size() > longest_script_line) __builtin_trap();
    if (commands.size() > before + 1) __builtin_trap();  // one command a line at most
    for (std::size_t i = before; i < commands.size(); ++i) {
      if (commands[i].line != number || !well_formed(commands[i])) __builtin_trap();
    }
  }
  return 0;
}
