/*
 * Checks the case conversion of single character codes and of whole strings. A table of capital
 * and small codes is run in both directions, a second list holds codes that must come back
 * unchanged, and a mixed string shows that the string functions treat bytes as the code functions
 * do.
 */
#include <gtest/gtest.h>

#include <string>

#include "console/letter_case.h"

namespace {

struct letter_pair {
  int capital;
  int small;
};

const letter_pair pairs[] = {
    {'A', 'a'}, {'M', 'm'}, {'Z', 'z'}, {128, 135}, {142, 132}, {143, 134},
    {144, 130}, {153, 148}, {154, 129}, {165, 164},
};

TEST(letter_case, pairs_map_both_ways) {
  for (const letter_pair& pair : pairs) {
    SCOPED_TRACE(pair.capital);
    EXPECT_EQ(lower_case_code(pair.capital), pair.small);
    EXPECT_EQ(upper_case_code(pair.small), pair.capital);
    EXPECT_EQ(lower_case_code(pair.small), pair.small);
    EXPECT_EQ(upper_case_code(pair.capital), pair.capital);
  }
}

TEST(letter_case, codes_outside_the_pairs_stay) {
  // Neighbours of the letter ranges (@ [ ` {), digits, controls, and code page 437
  // letters that have no partner (the capital 146, the small 131 and 160).
  for (int code : {0, 8, 13, 27, 32, 48, 57, 64, 91, 96, 123, 127, 131, 146, 155, 160, 166, 176, 255}) {
    SCOPED_TRACE(code);
    EXPECT_EQ(lower_case_code(code), code);
    EXPECT_EQ(upper_case_code(code), code);
  }
}

TEST(letter_case, strings_convert_every_byte) {
  // Codes 142 and 132 are partners, so upper case turns both into 142 and lower case both into
  // 132, while the blank, the hyphen and the 7 stay.
  const std::string mixed = std::string("Jo ") + static_cast<char>(142) + "rn" + static_cast<char>(132) + "-7z";
  EXPECT_EQ(upper_case(mixed), std::string("JO ") + static_cast<char>(142) + "RN" + static_cast<char>(142) + "-7Z");
  EXPECT_EQ(lower_case(mixed), std::string("jo ") + static_cast<char>(132) + "rn" + static_cast<char>(132) + "-7z");
  EXPECT_EQ(upper_case(""), "");
}

}  // namespace
