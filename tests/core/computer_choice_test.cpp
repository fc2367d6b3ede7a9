// The names the computer's sides go by, and the title that tells a
// demonstration apart.
#include <gtest/gtest.h>

#include <string>

#include "core/computer_choice.h"

namespace {

TEST(computer_choice, two_computer_sides_of_one_level_are_told_apart) {
  using level = computer_level;
  // Names get a number only when the computer plays both sides at the same level, since different
  // levels already tell them apart. The title changes whenever it plays both, as the sharp against
  // easy row shows.
  const struct {
    bool plays_1, plays_2;
    level level_1, level_2;
    const char *name_1, *name_2, *title;
  } cases[] = {
      {false, true, level::fair, level::fair, "", "Computer", "Cannonix"},
      {true, false, level::sharp, level::sharp, "Marksman", "", "Cannonix"},
      {true, true, level::sharp, level::sharp, "Marksman 1", "Marksman 2", "Cannonix (demonstration, not recorded)"},
      {true, true, level::easy, level::easy, "Recruit 1", "Recruit 2", "Cannonix (demonstration, not recorded)"},
      {true, true, level::sharp, level::easy, "Marksman", "Recruit", "Cannonix (demonstration, not recorded)"},
      {false, false, level::fair, level::fair, "", "", "Cannonix"},
  };
  for (const auto& c : cases) {
    computer_choice_table table;
    // Slot 0 is filler, because sides count from 1.
    table.plays = {false, c.plays_1, c.plays_2};
    table.level = {level::fair, c.level_1, c.level_2};
    SCOPED_TRACE(std::string(c.name_1) + " / " + c.name_2);
    for (int p = 1; p <= 2; ++p) {
      if (table.plays[p]) {
        // A side the computer doesn't play is skipped, so the empty names in the table are never
        // compared.
        EXPECT_EQ(computer_side_name(table, p), p == 1 ? c.name_1 : c.name_2);
      }
    }
    // "Marksman 1" fills the ten characters exactly.
    EXPECT_LE(computer_side_name(table, 1).size(), 10u);  // the names screen's field
    EXPECT_EQ(run_title(table), c.title);
  }
}

}  // namespace
