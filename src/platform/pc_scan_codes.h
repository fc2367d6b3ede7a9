// Scan codes of the PC keyboard (US layout), as the BIOS stores them next to
// the character of a key press.
#pragma once

// The scan code of the key that types this character, 0 when none does.
int scan_code_of_character(int character);
// The scan code the BIOS stores, with character 0, for Alt held with the key
// that types this character (Alt+Q 16, Alt+1 120, Alt+2 121 ...), 0 when none.
int alt_scan_code_of_character(int character);

// Scan codes of the keys the game knows by name.
namespace pc_scan {
inline constexpr int escape = 1;
inline constexpr int backspace = 14;
inline constexpr int tab = 15;
inline constexpr int enter = 28;
inline constexpr int space = 57;
inline constexpr int f1 = 59;  // F1..F10 are 59..68
inline constexpr int home = 71;
inline constexpr int up = 72;
inline constexpr int page_up = 73;
inline constexpr int left = 75;
inline constexpr int right = 77;
inline constexpr int end = 79;
inline constexpr int down = 80;
inline constexpr int page_down = 81;
inline constexpr int insert = 82;
inline constexpr int del = 83;
}  // namespace pc_scan
