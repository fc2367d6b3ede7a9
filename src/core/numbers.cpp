/*
 * Trims by searching for the outermost characters that are not blanks; an empty or all-blank text
 * gives an empty string.
 */
#include "core/numbers.h"

std::string trim_trailing_blanks(const std::string& text) {
  std::size_t end = text.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : text.substr(0, end + 1);
}

std::string trim_blanks(const std::string& text) {
  std::size_t begin = text.find_first_not_of(' ');
  if (begin == std::string::npos) return std::string();
  return trim_trailing_blanks(text.substr(begin));
}
