// The keys as the event wait leaves them in key_code: an ordinary key's
// character, lower-cased, or an extended key's scan code alone. Both share one
// range of codes, so an extended key reads like the character of its scan
// code: Up (72) reads as "H", and a typed "<" (60) acts as F2, as Alt+D (32)
// acts as Space and Alt+X (45) as "-". Letters are lower-cased before they
// are compared, so a typed "H" never acts as Up.
//
// The line editor reads keys itself, with the same codes: the character of
// an ordinary key (not lower-cased there), the scan code of an extended one.
#pragma once

#include "platform/pc_scan_codes.h"

namespace key {
// Ordinary keys: their character codes.
inline constexpr int backspace = 8;
inline constexpr int tab = 9;
inline constexpr int enter = 13;
inline constexpr int escape = 27;
inline constexpr int space = ' ';
inline constexpr int plus = '+';
inline constexpr int minus = '-';
// Extended keys: their scan codes.
inline constexpr int home = pc_scan::home;
inline constexpr int up = pc_scan::up;
inline constexpr int page_up = pc_scan::page_up;
inline constexpr int left = pc_scan::left;
inline constexpr int right = pc_scan::right;
inline constexpr int end = pc_scan::end;
inline constexpr int down = pc_scan::down;
inline constexpr int page_down = pc_scan::page_down;
inline constexpr int insert = pc_scan::insert;
inline constexpr int del = pc_scan::del;
inline constexpr int f2 = pc_scan::f1 + 1;
inline constexpr int f10 = pc_scan::f1 + 9;
}  // namespace key
