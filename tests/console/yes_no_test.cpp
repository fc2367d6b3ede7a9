// The one wait behind every "y/n" prompt and the settings in which the
// prompts differ.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/mouse.h"
#include "console/yes_no.h"
#include "console_fixture.h"
#include "core/game_waits.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"

namespace {

class yes_no : public console_test {
 protected:
  // A mouse as from the battle on, with "y/n" at columns 47..49 of row 14.
  static yes_no_question with_clicks(bool click_sets_key_text) {
    set_graphics_mode(12);
    game.video_mode = 12;
    mouse_init();
    yes_no_question question;
    question.yes_column = 47;
    question.no_column = 49;
    question.click_sets_key_text = click_sets_key_text;
    return question;
  }
};

TEST_F(yes_no, only_y_and_n_answer_in_either_case) {
  const struct {
    std::vector<std::string> keys;
    bool yes;
  } cases[] = {
      {{"key y"}, true},
      {{"key N"}, false},
      {{"key x", "key Enter", "key Esc", "key Y"}, true},
      {{"key 0#121"}, true},  // Alt+2 stores the scan code of "y"
      {{"key Space", "key n"}, false},
  };
  for (const auto& c : cases) {
    script(c.keys);
    EXPECT_EQ(ask_yes_no(yes_no_question{}), c.yes) << c.keys.front();
  }
}

TEST_F(yes_no, clicks_answer_on_the_y_or_the_n_and_never_on_the_slash) {
  const yes_no_question question = with_clicks(false);
  script({"click 14 48", "click 14 30", "click 14 49"});
  EXPECT_FALSE(ask_yes_no(question));
  script({"click 14 47"});
  EXPECT_TRUE(ask_yes_no(question));
}

TEST_F(yes_no, a_click_answer_goes_into_key_text_only_where_the_prompt_keeps_it) {
  for (const bool keeps : {false, true}) {
    SCOPED_TRACE(keeps);
    const yes_no_question question = with_clicks(keeps);
    script({"key x", "click 14 48", "click 14 49"});
    EXPECT_FALSE(ask_yes_no(question));
    EXPECT_EQ(game.key_text, keeps ? "n" : "x");
  }
}

TEST_F(yes_no, esc_ends_the_program_only_where_the_prompt_says_so) {
  script({"key Esc", "key y"});
  EXPECT_TRUE(ask_yes_no(yes_no_question{}));
  yes_no_question question;
  question.escape_ends_program = true;
  script({"key Esc"});
  EXPECT_EXIT(ask_yes_no(question), testing::ExitedWithCode(0), "");
}

bool seen_waiting = false;

TEST_F(yes_no, says_while_it_waits_for_an_answer_and_only_then) {
  // The `state` command runs inside the wait: its writer looks at the question.
  headless_set_state_writer([](std::FILE*) { seen_waiting = waiting_now.what == game_wait::yes_no; });
  EXPECT_EQ(waiting_now.what, game_wait::nothing);
  script({"key x", "state /dev/null", "key n"});
  EXPECT_FALSE(ask_yes_no(yes_no_question{}));
  EXPECT_TRUE(seen_waiting);
  EXPECT_EQ(waiting_now.what, game_wait::nothing);
  headless_set_state_writer(nullptr);
}

}  // namespace
