#include "console/letter_case.h"

#include <array>
#include <utility>

namespace {

// Capital and small letters of code page 437 that have a partner; the
// accented capitals outside this list have no small form in the character
// set, and the small ones without a capital stay as they are.
constexpr std::array<std::pair<int, int>, 7> accented_pairs{{
    {128, 135},  // C cedilla
    {142, 132},  // A diaeresis
    {143, 134},  // A ring
    {144, 130},  // E acute
    {153, 148},  // O diaeresis
    {154, 129},  // U diaeresis
    {165, 164},  // N tilde
}};

}  // namespace

int lower_case_code(int code) {
  if (code >= 'A' && code <= 'Z') return code + ('a' - 'A');
  for (const auto& [capital, small] : accented_pairs)
    if (code == capital) return small;
  return code;
}

int upper_case_code(int code) {
  if (code >= 'a' && code <= 'z') return code - ('a' - 'A');
  for (const auto& [capital, small] : accented_pairs)
    if (code == small) return capital;
  return code;
}

std::string lower_case(const std::string& text) {
  std::string result = text;
  for (char& ch : result)
    ch = static_cast<char>(lower_case_code(static_cast<unsigned char>(ch)));
  return result;
}

std::string upper_case(const std::string& text) {
  std::string result = text;
  for (char& ch : result)
    ch = static_cast<char>(upper_case_code(static_cast<unsigned char>(ch)));
  return result;
}
