#include "platform/pc_scan_codes.h"

#include <cstring>

namespace {

// Each row: the characters of the keys of one scan code, unshifted then shifted.
struct key_row {
  int scan_code;
  const char* characters;
};

constexpr key_row key_rows[] = {
    {2, "1!"},  {3, "2@"},  {4, "3#"},  {5, "4$"},  {6, "5%"},  {7, "6^"},  {8, "7&"},
    {9, "8*"},  {10, "9("}, {11, "0)"}, {12, "-_"}, {13, "=+"}, {16, "qQ"}, {17, "wW"},
    {18, "eE"}, {19, "rR"}, {20, "tT"}, {21, "yY"}, {22, "uU"}, {23, "iI"}, {24, "oO"},
    {25, "pP"}, {26, "[{"}, {27, "]}"}, {30, "aA"}, {31, "sS"}, {32, "dD"}, {33, "fF"},
    {34, "gG"}, {35, "hH"}, {36, "jJ"}, {37, "kK"}, {38, "lL"}, {39, ";:"}, {40, "'\""},
    {41, "`~"}, {43, "\\|"}, {44, "zZ"}, {45, "xX"}, {46, "cC"}, {47, "vV"}, {48, "bB"},
    {49, "nN"}, {50, "mM"}, {51, ",<"}, {52, ".>"}, {53, "/?"}, {57, " "}};

}  // namespace

int scan_code_of_character(int character) {
  switch (character) {
    case 8: return pc_scan::backspace;
    case 9: return pc_scan::tab;
    case 13: return pc_scan::enter;
    case 27: return pc_scan::escape;
    default: break;
  }
  if (character <= 0 || character > 126) return 0;
  for (const key_row& row : key_rows) {
    if (std::strchr(row.characters, character) != nullptr) return row.scan_code;
  }
  return 0;
}

int alt_scan_code_of_character(int character) {
  // The digit row and its two neighbours have their own Alt codes 120..131;
  // letters keep their plain scan codes.
  if (character >= '1' && character <= '9') return 120 + (character - '1');
  if (character == '0') return 129;
  if (character == '-') return 130;
  if (character == '=') return 131;
  if ((character >= 'a' && character <= 'z') || (character >= 'A' && character <= 'Z')) {
    return scan_code_of_character(character);
  }
  return 0;
}
