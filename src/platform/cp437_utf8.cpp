/*
 * Converts between code page 437 bytes and Unicode through two constant tables, one for codes 0-31
 * and one for 128-255, while printable ASCII maps to itself. Encoding looks a code up and writes
 * its character as UTF-8. Decoding assembles each character from its bytes and searches the same
 * tables backwards, so both directions rest on one set of data.
 */
#include "platform/cp437_utf8.h"

#include <array>

namespace {

// Codes 1-31 and 127 have graphic forms on the PC screen; 128-255 are the
// accented letters, box drawing and symbols of the US code page.
constexpr std::array<std::uint16_t, 32> low_codes = {
    0x0020, 0x263A, 0x263B, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022,
    0x25D8, 0x25CB, 0x25D9, 0x2642, 0x2640, 0x266A, 0x266B, 0x263C,
    0x25BA, 0x25C4, 0x2195, 0x203C, 0x00B6, 0x00A7, 0x25AC, 0x21A8,
    0x2191, 0x2193, 0x2192, 0x2190, 0x221F, 0x2194, 0x25B2, 0x25BC};

// Indexed by the code minus 128, so the order is the mapping itself: an entry moved here changes
// encoding and decoding together.
constexpr std::array<std::uint16_t, 128> high_codes = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};

// Three bytes are the longest form needed, since no table entry exceeds 0xFFFF: 0x2302 becomes E2
// 8C 82.
void append_utf8(std::uint32_t c, std::string& out) {
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
}

}  // namespace

std::uint32_t cp437_to_unicode(int code) {
  // Keeps the table indices in range for any int: 256 wraps to 0 and -1 to 255.
  code &= 0xFF;
  if (code < 32) return low_codes[code];
  if (code == 127) return 0x2302;
  if (code < 128) return static_cast<std::uint32_t>(code);
  return high_codes[code - 128];
}

int unicode_to_cp437(std::uint32_t character) {
  if (character >= 32 && character < 127) return static_cast<int>(character);
  // Typed text may carry the Greek letters that code page 437 shows with
  // the look-alike forms of 225 and 230.
  if (character == 0x03B2) return 225;
  if (character == 0x03BC) return 230;
  // Starts at 1, so code 0 is never an answer: a blank has already returned as 32. Control
  // characters such as a newline match nothing and give -1.
  for (int code = 1; code < 256; ++code) {
    if (code >= 32 && code < 127) continue;
    if (cp437_to_unicode(code) == character) return code;
  }
  return -1;
}

std::string cp437_to_utf8(int code) {
  std::string out;
  append_utf8(cp437_to_unicode(code), out);
  return out;
}

std::string cp437_string_to_utf8(const std::string& text) {
  std::string out;
  for (const char c : text) append_utf8(cp437_to_unicode(static_cast<unsigned char>(c)), out);
  return out;
}

bool utf8_to_cp437(const std::string& text, std::string& out) {
  // `text` must be a different string from `out`, or this would empty the input.
  out.clear();
  std::size_t i = 0;
  while (i < text.size()) {
    const auto lead = static_cast<unsigned char>(text[i]);
    int length = 0;
    std::uint32_t c = 0;
    if (lead < 0x80) {
      length = 1;
      c = lead;
    } else if ((lead & 0xE0) == 0xC0) {
      length = 2;
      c = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
      length = 3;
      c = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
      length = 4;
      c = lead & 0x07;
    } else {
      return false;
    }
    // A sequence cut off by the end of the text fails here, before its missing bytes are read.
    if (i + length > text.size()) return false;
    for (int k = 1; k < length; ++k) {
      const auto next = static_cast<unsigned char>(text[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      // Each following byte adds six bits: C3 A9 gives 3, then 0xE9, which is code 130.
      c = (c << 6) | (next & 0x3F);
    }
    const int code = unicode_to_cp437(c);
    if (code < 0) return false;
    out += static_cast<char>(code);
    i += length;
  }
  return true;
}
