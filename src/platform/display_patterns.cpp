// Numeric display patterns: "#" runs are right-aligned whole numbers, "&"
// takes a whole string, everything else is literal.
#include <cmath>

#include "platform/decimal_text.h"
#include "platform/display.h"

namespace {

// The number rounded to a whole one on its decimal digits: a first dropped
// digit of 5 or more raises the magnitude. Works on the shortest decimal form
// of the value, so 12.5 is exactly a half and 0.1 + 0.2 is not one.
std::string whole_number_text(double value) {
  std::string digits = shortest_fixed_text(value);
  if (!std::isfinite(value)) return digits;
  bool negative = false;
  if (!digits.empty() && digits[0] == '-') {
    negative = true;
    digits.erase(0, 1);
  }
  const std::size_t point = digits.find('.');
  const bool round_up = point != std::string::npos && point + 1 < digits.size() && digits[point + 1] >= '5';
  if (point != std::string::npos) digits.erase(point);
  if (round_up) {
    std::size_t i = digits.size();
    while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
    if (i == 0) {
      digits.insert(digits.begin(), '1');
    } else {
      ++digits[i - 1];
    }
  }
  if (negative) digits.insert(digits.begin(), '-');
  return digits;
}

std::string number_field(double value, std::size_t width) {
  std::string text = whole_number_text(value);
  // Too wide, also when only the rounding made it so: shown in full after "%".
  if (text.size() > width) return "%" + text;
  return std::string(width - text.size(), ' ') + text;
}

std::string plain_text(const print_value& value) {
  return value.is_text ? value.text : whole_number_text(value.number);
}

}  // namespace

std::string format_using(const std::string& pattern, const std::vector<print_value>& values) {
  std::string out;
  std::size_t next_value = 0;
  bool pattern_has_field = false;
  // A pattern is used again from its start while values are left; output
  // stops at the first field that has no value.
  for (;;) {
    std::size_t at = 0;
    while (at < pattern.size()) {
      const char each = pattern[at];
      if (each == '#' || each == '&') {
        pattern_has_field = true;
        if (next_value >= values.size()) return out;
        const print_value& value = values[next_value++];
        if (each == '&') {
          out += plain_text(value);
          ++at;
          continue;
        }
        std::size_t width = 0;
        while (at < pattern.size() && pattern[at] == '#') {
          ++width;
          ++at;
        }
        out += value.is_text ? value.text : number_field(value.number, width);
        continue;
      }
      out += each;
      ++at;
    }
    if (!pattern_has_field || next_value >= values.size()) return out;
  }
}

void print_using(const std::string& pattern, const std::vector<print_value>& values) {
  print_text(format_using(pattern, values));
}
