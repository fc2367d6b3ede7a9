// The host's view of the game: what the game waits for, screen by screen,
// and whose move it is, as a host sees it while the game waits.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "flow/host_view.h"
#include "hosts/headless/headless.h"
#include "support/scratch_directory.h"

namespace {

const char* wait_name(game_wait what) {
  switch (what) {
    case game_wait::nothing: return "nothing";
    case game_wait::any_key: return "any_key";
    case game_wait::yes_no: return "yes_no";
    case game_wait::text_field: return "text_field";
    case game_wait::battle_key: return "battle_key";
    case game_wait::menu: return "menu";
    case game_wait::scoresheet: return "scoresheet";
  }
  return "?";
}

// The `state` command's writer, here telling what the view shows.
void tell_the_wait(std::FILE*) {
  const game_wait_now now = view_waiting();
  std::fprintf(stderr, "[%s %d %d %d]", wait_name(now.what), now.field_length, now.player, view_acting_player());
}

TEST(host_view, tells_what_the_game_waits_for_at_each_screen) {
  scratch_directory directory;
  const auto play = [] {
    headless_reset();
    headless_set_state_writer(tell_the_wait);
    headless_set_end_when_script_used_up(true);
    headless_add_script({"state w", "key Space",                // the title
                         "state w", "key Enter",                // the configuration
                         "state w", "type Alice", "key Enter",  // the first name
                         "state w", "type Bob", "key Enter",    // the second name
                         "state w", "key Right",                // the battle
                         "key Esc", "state w"});                // Esc in the first round ends the run
    run_program();
  };
  EXPECT_EXIT(play(), testing::ExitedWithCode(0),
              "\\[any_key 0 0 0\\]\\[menu 0 0 0\\]\\[text_field 10 1 1\\]\\[text_field 10 2 2\\]"
              "\\[battle_key 0 (1 1|2 2)\\]\\[nothing 0 0 -1\\]");
}

TEST(host_view, the_run_starts_with_what_the_host_chose) {
  EXPECT_FALSE(view_choose_computer("3"));
  EXPECT_FALSE(view_choose_level("hard"));
  EXPECT_FALSE(view_computer_plays(1));
  EXPECT_EQ(view_product_name(), "Cannonix");
  EXPECT_EQ(view_waiting().what, game_wait::nothing);
}

}  // namespace
