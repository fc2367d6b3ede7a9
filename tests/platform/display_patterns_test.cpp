#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/display.h"

namespace {

struct pattern_case {
  const char* pattern;
  double value;
  const char* shown;
};

TEST(display_patterns, numeric_fields_round_and_align) {
  const pattern_case cases[] = {
      {"##", 7, " 7"},
      {"###", 1234, "%1234"},  // too wide: in full after a percent sign
      {"###", 12.5, " 13"},    // halves go away from zero
      {"###", -12.5, "-13"},
      {"###", 2.5, "  3"},
      {"###", 12.49, " 12"},
      {"###", 12.4999999, " 12"},
      {"##", 99.5, "%100"},  // too wide only after rounding
      {"##", 99.4, "99"},
      {"###", 0.1 + 0.2, "  0"},
      {"###", 0, "  0"},
      {"##", -7, "-7"},
      {"##", -10, "%-10"},  // the sign needs its place too
      {"#", 9.5, "%10"},
      {"#####", 65535, "65535"},
      {"(##) -", 50, "(50) -"},
      {"###%", 45, " 45%"},
  };
  for (const pattern_case& each : cases) {
    EXPECT_EQ(format_using(each.pattern, {each.value}), each.shown) << each.pattern << " " << each.value;
  }
}

TEST(display_patterns, fields_take_the_values_in_order) {
  EXPECT_EQ(format_using("& has ### men, ##%", {"Ann", 98, 12}), "Ann has  98 men, 12%");
  EXPECT_EQ(format_using("[&]", {std::string("two  blanks")}), "[two  blanks]");
  EXPECT_EQ(format_using("&", {""}), "");
  // Literal text only.
  EXPECT_EQ(format_using("<F2>", {}), "<F2>");
  // Output stops at a field without a value; surplus values use the pattern again.
  EXPECT_EQ(format_using("a## b## c", {1}), "a 1 b");
  EXPECT_EQ(format_using("##,", {1, 2, 3}), " 1, 2, 3,");
}

TEST(display_patterns, print_using_writes_at_the_cursor) {
  headless_reset();
  set_text_mode();
  locate(2, 36);
  print_using("##", {7});
  EXPECT_EQ(char_at(2, 36), ' ');
  EXPECT_EQ(char_at(2, 37), '7');
}

}  // namespace
