// The codes players pass to each other: a match code (to join; it carries the
// match's secret) and a watch code (to follow; it names the match and the
// host's key, never the secret). Both are 35 characters of Crockford's base32
// in seven groups of five: 8 of match id, 26 of secret or key fingerprint, one
// check character.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace online {

// Crockford's base32: the digits and the capitals without I, L, O and U, so
// that no two are easily confused. Reading maps O to 0 and I, L to 1.
inline constexpr std::string_view code_alphabet = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
inline constexpr int match_id_length = 8;  // 40 bits: names the match in topics
inline constexpr int secret_length = 26;   // 130 bits
inline constexpr int code_length = match_id_length + secret_length + 1;

struct match_code {
  std::string match_id;  // match_id_length characters of code_alphabet
  std::string secret;    // secret_length characters of code_alphabet
};

struct watch_code {
  std::string match_id;
  std::string fingerprint;  // secret_length characters: the first 130 bits of the host key's SHA-256
};

enum class code_problem { none, length, character, check, watch_code_given, match_code_given };

// A new match: both parts from libsodium's random source.
match_code new_match_code();

// "XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX-XXXXX".
std::string format_code(const match_code& code);
std::string format_code(const watch_code& code);

// Forgiving of case, blanks and dashes, and of O, I and L for 0, 1 and 1.
// A watch code given where a match code is wanted (or the other way round) is
// told apart from a typo.
std::optional<match_code> parse_match_code(std::string_view text, code_problem* problem = nullptr);
std::optional<watch_code> parse_watch_code(std::string_view text, code_problem* problem = nullptr);

// A line for the player about a code that did not read.
std::string_view describe(code_problem problem);

}  // namespace online
