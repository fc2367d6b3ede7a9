// The names screen with the computer playing one side or both: its field
// holds the name of its level (and of its side, when both are the computer)
// and is passed over.
#include <string>
#include <vector>

#include "core/computer_choice.h"
#include "core/game_state.h"
#include "screens/player_names.h"
#include "screens_fixture.h"
#include "support/history_bytes.h"

namespace {

class computer_names_test : public screens_test {
 protected:
  void TearDown() override {
    computer_choice = computer_choice_table{};
    screens_test::TearDown();
  }
};

struct computer_names_case {
  std::string name;
  std::string players;  // the --computer value
  std::string level;
  std::vector<const char*> typed;
  std::string name_1, name_2;
};
// Names the case in test listings instead of dumping its bytes.
void PrintTo(const computer_names_case& c, std::ostream* out) { *out << c.name; }

class computer_names : public computer_names_test, public testing::WithParamInterface<computer_names_case> {};

TEST_P(computer_names, the_computers_field_holds_its_levels_name) {
  const computer_names_case& c = GetParam();
  ASSERT_TRUE(choose_computer_players(c.players));
  ASSERT_TRUE(choose_computer_level(c.level));
  for (const char* line : c.typed) headless_add_script_line(line);
  enter_player_names();

  EXPECT_EQ(game.player_name[1], c.name_1);
  EXPECT_EQ(game.player_name[2], c.name_2);
  // Both fields in the field's colours, the computer's as if typed.
  EXPECT_TRUE(shows(17, 15, c.name_1 + std::string(10 - c.name_1.size(), ' '), 0, 3));
  EXPECT_TRUE(shows(17, 55, c.name_2 + std::string(10 - c.name_2.size(), ' '), 0, 3));
}

INSTANTIATE_TEST_SUITE_P(
    table, computer_names,
    testing::Values(computer_names_case{"player_two_fair", "2", "fair", {"type Ann", "key Enter"}, "Ann", "Computer"},
                    computer_names_case{"player_one_sharp", "1", "sharp", {"type Bob", "key Enter"}, "Marksman", "Bob"},
                    computer_names_case{"both_easy", "both", "easy", {}, "Recruit 1", "Recruit 2"}),
    [](const testing::TestParamInfo<computer_names_case>& info) { return info.param.name; });

TEST_F(computer_names_test, a_demonstration_passes_the_scoresheet_by) {
  // One player on file, so the question comes.
  write_bytes("Cannonix.Dat", history_bytes({{"ANN", 1, 1, 48, 48}}));
  ASSERT_TRUE(choose_computer_players("both"));
  enter_player_names();
  EXPECT_EQ(text_at(11, 19, 42), "Would you like to see the scoresheet?  y/n");
  EXPECT_TRUE(exists("Cannonix.Dat"));
}

}  // namespace
