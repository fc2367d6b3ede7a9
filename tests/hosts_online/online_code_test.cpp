// The match and watch codes: what a player types must come back as the code
// that was made, and a typo must not pass for another code.
#include <gtest/gtest.h>

#include <set>

#include "hosts/online/match_code.h"

namespace online {
namespace {

TEST(online_code, new_codes_read_back_as_made) {
  std::set<std::string> seen;
  for (int i = 0; i < 200; ++i) {
    match_code code = new_match_code();
    ASSERT_EQ(code.match_id.size(), std::size_t{match_id_length});
    ASSERT_EQ(code.secret.size(), std::size_t{secret_length});
    std::string text = format_code(code);
    // The 35 characters stand in groups of five with six dashes between them, 41 in all, so the
    // dashes are at 5, 11, 17, 23, 29 and 35.
    ASSERT_EQ(text.size(), std::size_t{code_length + 6});
    for (std::size_t at = 5; at < text.size(); at += 6) ASSERT_EQ(text[at], '-') << text;
    auto back = parse_match_code(text);
    ASSERT_TRUE(back) << text;
    EXPECT_EQ(back->match_id, code.match_id);
    EXPECT_EQ(back->secret, code.secret);
    seen.insert(code.secret);
  }
  // A repeated secret would make the set smaller than the number of rounds.
  EXPECT_EQ(seen.size(), 200u);
}

TEST(online_code, reading_forgives_case_blanks_dashes_and_look_alikes) {
  const match_code code{"0123ABCD", "01ZZZZZZZZZZZZZZZZZZZZZZZ1"};
  const std::string text = format_code(code);
  std::string lower, spaced, run_together, look_alike;  // O for 0, l and I for 1
  for (char c : text) {
    lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // Each dash becomes a blank, a tab and a blank, so the gaps also change in length.
    spaced += c == '-' ? std::string(" \t ") : std::string(1, c);
    if (c != '-') run_together += c;
  }
  bool ell = true;
  for (char c : run_together) {
    if (c == '1') ell = !ell;
    look_alike += c == '0' ? 'o' : c == '1' ? (ell ? 'l' : 'I') : c;
  }
  for (const std::string& typed : {lower, spaced, run_together, " " + text + "\n", look_alike, "--" + lower + "--"}) {
    auto back = parse_match_code(typed);
    ASSERT_TRUE(back) << typed;
    EXPECT_EQ(back->match_id, code.match_id) << typed;
    EXPECT_EQ(back->secret, code.secret) << typed;
  }
}

TEST(online_code, every_single_typo_and_swap_is_caught) {
  const match_code code = new_match_code();
  std::string body;
  // Without the dashes each position is a character that counts, so no change below falls on a
  // separator.
  for (char c : format_code(code))
    if (c != '-') body += c;
  int typos = 0;
  for (std::size_t at = 0; at < body.size(); ++at) {
    for (char c : code_alphabet) {
      if (c == body[at]) continue;
      std::string typo = body;
      typo[at] = c;
      code_problem problem = code_problem::none;
      ASSERT_FALSE(parse_match_code(typo, &problem)) << typo;
      // Either answer means caught: the check failed, or the changed text was taken for a watch
      // code. It must not be refused for its length or for an unknown character.
      EXPECT_TRUE(problem == code_problem::check || problem == code_problem::watch_code_given) << typo;
      ++typos;
    }
    // Swapping two equal neighbours changes nothing and would still be the right code, so such
    // pairs are left out.
    if (at + 1 < body.size() && body[at] != body[at + 1]) {
      std::string swapped = body;
      std::swap(swapped[at], swapped[at + 1]);
      EXPECT_FALSE(parse_match_code(swapped)) << swapped;
    }
  }
  // 35 positions with the 31 other characters of the alphabet, 1085 in all; this shows that the
  // loops really covered every one.
  EXPECT_EQ(typos, 35 * 31);
}

TEST(online_code, a_watch_code_is_not_a_match_code) {
  // The fingerprint is as long as a secret and uses the same characters, so length and alphabet
  // cannot tell the two sorts of code apart.
  const watch_code watch{"ABCDEFGH", std::string(secret_length, 'Q')};
  const std::string text = format_code(watch);
  code_problem problem = code_problem::none;
  EXPECT_FALSE(parse_match_code(text, &problem));
  EXPECT_EQ(problem, code_problem::watch_code_given);
  auto back = parse_watch_code(text, &problem);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->fingerprint, watch.fingerprint);
  // The other way round, with the very same id and text formatted as a match code.
  EXPECT_FALSE(parse_watch_code(format_code(match_code{"ABCDEFGH", watch.fingerprint}), &problem));
  EXPECT_EQ(problem, code_problem::match_code_given);
}

TEST(online_code, what_is_not_a_code_says_why) {
  const std::string good = format_code(new_match_code());
  // Index 6 is the first character of the second group, behind the dash at 5. The two-byte letter
  // replaces two characters, so the length stays right and the character is what must be reported.
  struct case_ {
    std::string text;
    code_problem problem;
  } cases[] = {
      {"", code_problem::length},
      {good.substr(0, good.size() - 1), code_problem::length},
      {good + "0", code_problem::length},
      {good.substr(0, 6) + "U" + good.substr(7), code_problem::character},
      {good.substr(0, 6) + "*" + good.substr(7), code_problem::character},
      {good.substr(0, 6) + "\xc3\xa9" + good.substr(8), code_problem::character},
      {std::string(200, 'A'), code_problem::length},
  };
  for (const case_& c : cases) {
    // Reset for each case, so that an answer left over from the last one cannot pass.
    code_problem problem = code_problem::none;
    EXPECT_FALSE(parse_match_code(c.text, &problem)) << c.text;
    EXPECT_EQ(problem, c.problem) << c.text;
    EXPECT_FALSE(describe(problem).empty());
  }
}

}  // namespace
}  // namespace online
