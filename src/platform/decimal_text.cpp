#include "platform/decimal_text.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

constexpr int digits_that_always_read_back = 17;

// The value with `precision` significant digits, correctly rounded: the
// digits without the point, and the power of ten of the first one.
void scientific(double value, int precision, std::string& digits, int& exponent) {
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, value);
  digits.clear();
  const char* at = buffer;
  for (; *at != 'e'; ++at) {
    if (*at >= '0' && *at <= '9') digits += *at;
  }
  exponent = std::atoi(at + 1);
}

bool reads_back(double value, const std::string& digits, int exponent) {
  const std::string text = digits.substr(0, 1) + "." + digits.substr(1) + "e" + std::to_string(exponent);
  return std::strtod(text.c_str(), nullptr) == value;
}

// The next number up in the last digit (9.99 to 10.0).
void next_up(std::string& digits, int& exponent) {
  std::size_t i = digits.size();
  while (i > 0 && digits[i - 1] == '9') digits[--i] = '0';
  if (i > 0) {
    ++digits[i - 1];
    return;
  }
  digits.insert(digits.begin(), '1');
  digits.pop_back();
  ++exponent;
}

}  // namespace

std::string shortest_fixed_text(double value) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  if (std::isinf(value)) return value < 0 ? "-inf" : "inf";
  const std::string sign = std::signbit(value) ? "-" : "";
  if (value == 0) return sign + "0";
  const double magnitude = std::fabs(value);

  std::string digits;
  int exponent = 0;
  for (int precision = 1; precision <= digits_that_always_read_back; ++precision) {
    scientific(magnitude, precision, digits, exponent);
    if (reads_back(magnitude, digits, exponent)) break;
    // Just above a power of two the doubles lie twice as close below as
    // above: the nearest digits may miss below where the next ones up hit.
    next_up(digits, exponent);
    if (reads_back(magnitude, digits, exponent)) break;
  }
  while (digits.size() > 1 && digits.back() == '0') digits.pop_back();

  // Written out around the decimal point.
  const int integer_digits = exponent + 1;
  if (integer_digits <= 0) return sign + "0." + std::string(static_cast<std::size_t>(-integer_digits), '0') + digits;
  if (static_cast<std::size_t>(integer_digits) >= digits.size()) {
    // A whole number: written exactly, as long as its shortest form is.
    char whole[400];
    std::snprintf(whole, sizeof whole, "%.0f", magnitude);
    return sign + whole;
  }
  return sign + digits.substr(0, integer_digits) + "." + digits.substr(integer_digits);
}
