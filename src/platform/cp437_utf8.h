// Code page 437, the character set of the text screen, and Unicode: for the
// text dumps, for typed input and for the window's text events.
#pragma once

#include <cstdint>
#include <string>

// The Unicode character shown for a code page 437 code (0 shows as a blank).
std::uint32_t cp437_to_unicode(int code);
// The code page 437 code of a Unicode character, or -1 when it has none.
int unicode_to_cp437(std::uint32_t character);

std::string cp437_to_utf8(int code);
std::string cp437_string_to_utf8(const std::string& text);

// Decodes UTF-8 into code page 437 bytes. False when the text is not valid
// UTF-8 or holds a character code page 437 does not have; `out` then holds
// what came before it.
bool utf8_to_cp437(const std::string& text, std::string& out);
