/*
 * Builds, formats and reads the two kinds of player code. A code's body is a match id followed by
 * a secret or a fingerprint; format adds a check character and dashes, and parse undoes this,
 * returning the canonical body for its caller to split. The kind is mixed into the check, so one
 * body ends in different characters as a match code and as a watch code. Nothing here holds state
 * between calls.
 */
#include "hosts/online/match_code.h"

#include <array>
#include <cstdint>

#include "hosts/online/online_crypto.h"

namespace online {
namespace {

// The two kinds of code have different check characters, so one is never
// taken for the other.
enum class code_kind : std::uint8_t { match = 0, watch = 1 };

// GF(32) with x^5 + x^2 + 1: every position has its own nonzero weight, so a
// single wrong character and two swapped characters always change the check.
std::uint8_t multiply(std::uint8_t a, std::uint8_t b) {
  // Shift-and-add multiplication with XOR as the sum: a is doubled once per bit of b, and 0x25
  // folds a sixth bit back into five. For example 16 times 2 doubles 16 to 32, which folds to 5.
  std::uint8_t product = 0;
  for (int bit = 0; bit < 5; ++bit) {
    if (b & (1 << bit)) product ^= a;
    a = static_cast<std::uint8_t>(a << 1);
    if (a & 0x20) a ^= 0x25;
  }
  return product;
}

int value_of(char c) {
  if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  if (c == 'O') return 0;
  if (c == 'I' || c == 'L') return 1;
  std::size_t at = code_alphabet.find(c);
  return at == std::string_view::npos ? -1 : static_cast<int>(at);
}

// The symbols must all be in the alphabet, since a -1 from value_of is not caught here. The weight
// doubles before each use, so the first five symbols are weighted 2, 4, 8, 16 and 5. Starting from
// the kind makes the two checks of one body differ by exactly 1 under XOR.
std::uint8_t check_value(std::string_view symbols, code_kind kind) {
  std::uint8_t sum = static_cast<std::uint8_t>(kind);
  std::uint8_t weight = 1;
  for (char c : symbols) {
    weight = multiply(weight, 2);
    sum ^= multiply(weight, static_cast<std::uint8_t>(value_of(c)));
  }
  return sum;
}

std::string random_symbols(int count) {
  std::string out;
  for (int i = 0; i < count; ++i) out += code_alphabet[random_below(32)];
  return out;
}

std::string format(const std::string& body, code_kind kind) {
  std::string all = body + code_alphabet[check_value(body, kind)];
  std::string out;
  for (std::size_t i = 0; i < all.size(); ++i) {
    if (i > 0 && i % 5 == 0) out += '-';
    out += all[i];
  }
  return out;
}

// The canonical body (without the check) of a code of the given kind.
std::optional<std::string> parse(std::string_view text, code_kind kind, code_problem* problem) {
  code_problem found = code_problem::none;
  std::string symbols;
  for (char c : text) {
    if (c == ' ' || c == '-' || c == '\t' || c == '\n' || c == '\r') continue;
    int value = value_of(c);
    if (value < 0) {
      found = code_problem::character;
      break;
    }
    // A 36th symbol stops the reading, so symbols cannot outgrow one code. An unreadable character
    // in that place is reported as character, because that test comes first.
    if (symbols.size() == code_length) {
      found = code_problem::length;
      break;
    }
    symbols += code_alphabet[value];
  }
  if (found == code_problem::none && symbols.size() != code_length) found = code_problem::length;
  if (found == code_problem::none) {
    std::string_view body = std::string_view(symbols).substr(0, code_length - 1);
    std::uint8_t check = static_cast<std::uint8_t>(value_of(symbols.back()));
    code_kind other = kind == code_kind::match ? code_kind::watch : code_kind::match;
    if (check_value(body, kind) != check) {
      if (check_value(body, other) != check)
        found = code_problem::check;
      else
        found = kind == code_kind::match ? code_problem::watch_code_given : code_problem::match_code_given;
    }
  }
  // Written on success as well, so a caller's old value does not linger.
  if (problem) *problem = found;
  if (found != code_problem::none) return std::nullopt;
  symbols.pop_back();
  return symbols;
}

}  // namespace

match_code new_match_code() { return {random_symbols(match_id_length), random_symbols(secret_length)}; }

std::string format_code(const match_code& code) { return format(code.match_id + code.secret, code_kind::match); }
std::string format_code(const watch_code& code) { return format(code.match_id + code.fingerprint, code_kind::watch); }

std::optional<match_code> parse_match_code(std::string_view text, code_problem* problem) {
  auto body = parse(text, code_kind::match, problem);
  if (!body) return std::nullopt;
  // A body from parse has 34 characters, so the split gives 8 of match id and the remaining 26.
  return match_code{body->substr(0, match_id_length), body->substr(match_id_length)};
}

std::optional<watch_code> parse_watch_code(std::string_view text, code_problem* problem) {
  auto body = parse(text, code_kind::watch, problem);
  if (!body) return std::nullopt;
  return watch_code{body->substr(0, match_id_length), body->substr(match_id_length)};
}

std::string_view describe(code_problem problem) {
  switch (problem) {
    case code_problem::none: return "";
    case code_problem::length: return "a code has 35 letters and digits";
    case code_problem::character: return "a code has only letters and digits";
    case code_problem::check: return "that code has a typo";
    case code_problem::watch_code_given: return "that is a watch code: use it to watch";
    case code_problem::match_code_given: return "that is a match code: use it to join";
  }
  return "";
}

}  // namespace online
