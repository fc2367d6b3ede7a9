// A game controller's buttons and stick as the PC's keys.
#include <gtest/gtest.h>

#include "hosts/sdl/gamepad_mapping.h"

namespace {

constexpr int none = -1;

struct button_case {
  const char* what;
  SDL_GameControllerButton button;
  bool yes_no_question;
  int character;  // `none`: the button stands for no key
  int scan_code;
  bool repeats;
};

const button_case button_cases[] = {
    {"d-pad up", SDL_CONTROLLER_BUTTON_DPAD_UP, false, 0, 72, true},
    {"d-pad down", SDL_CONTROLLER_BUTTON_DPAD_DOWN, false, 0, 80, true},
    {"d-pad left", SDL_CONTROLLER_BUTTON_DPAD_LEFT, false, 0, 75, true},
    {"d-pad right", SDL_CONTROLLER_BUTTON_DPAD_RIGHT, false, 0, 77, true},
    {"A is Enter", SDL_CONTROLLER_BUTTON_A, false, 13, 28, false},
    {"B is Esc", SDL_CONTROLLER_BUTTON_B, false, 27, 1, false},
    {"X is F2", SDL_CONTROLLER_BUTTON_X, false, 0, 60, false},
    {"Y is Tab", SDL_CONTROLLER_BUTTON_Y, false, 9, 15, false},
    {"Back is F10", SDL_CONTROLLER_BUTTON_BACK, false, 0, 68, false},
    {"left shoulder is -", SDL_CONTROLLER_BUTTON_LEFTSHOULDER, false, '-', 12, true},
    {"right shoulder is +", SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, false, '+', 13, true},
    {"Start is Enter", SDL_CONTROLLER_BUTTON_START, false, 13, 28, false},
    {"Guide", SDL_CONTROLLER_BUTTON_GUIDE, false, none, 0, false},
    {"left stick pressed", SDL_CONTROLLER_BUTTON_LEFTSTICK, false, none, 0, false},
    {"paddle", SDL_CONTROLLER_BUTTON_PADDLE1, false, none, 0, false},
    // At a "y/n" question A and B answer; the rest stay as they are.
    {"A answers y", SDL_CONTROLLER_BUTTON_A, true, 'y', 21, false},
    {"B answers n", SDL_CONTROLLER_BUTTON_B, true, 'n', 49, false},
    {"Start at a question", SDL_CONTROLLER_BUTTON_START, true, 13, 28, false},
    {"d-pad at a question", SDL_CONTROLLER_BUTTON_DPAD_LEFT, true, 0, 75, true},
};

TEST(gamepad_mapping, buttons_stand_for_the_keys_of_the_pc) {
  for (const button_case& c : button_cases) {
    const pad_key key = key_of_button(c.button, c.yes_no_question ? game_wait::yes_no : game_wait::text_field);
    EXPECT_EQ(key.push, c.character != none) << c.what;
    if (c.character != none) {
      EXPECT_EQ(key.character, c.character) << c.what;
      EXPECT_EQ(key.scan_code, c.scan_code) << c.what;
    }
    EXPECT_EQ(button_repeats(c.button), c.repeats) << c.what;
  }
}

TEST(gamepad_mapping, the_stick_counts_well_out_of_the_middle_and_lets_go_near_it) {
  const struct {
    int value;
    int held;
    int direction;
  } cases[] = {
      {0, 0, 0},       {15999, 0, 0},  {16000, 0, 1},   {32767, 0, 1},  {-16000, 0, -1},
      {-32768, 0, -1}, {12000, 1, 1},  {8000, 1, 1},    {7999, 1, 0},   {-12000, -1, -1},
      {-7999, -1, 0},  {-12000, 1, 0}, {-16000, 1, -1}, {16000, -1, 1}, {0, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stick_direction(c.value, c.held), c.direction) << c.value << " held " << c.held;
  }
  EXPECT_EQ(stick_button(SDL_CONTROLLER_AXIS_LEFTX, -1), SDL_CONTROLLER_BUTTON_DPAD_LEFT);
  EXPECT_EQ(stick_button(SDL_CONTROLLER_AXIS_LEFTX, 1), SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
  EXPECT_EQ(stick_button(SDL_CONTROLLER_AXIS_LEFTY, -1), SDL_CONTROLLER_BUTTON_DPAD_UP);  // y grows downward
  EXPECT_EQ(stick_button(SDL_CONTROLLER_AXIS_LEFTY, 1), SDL_CONTROLLER_BUTTON_DPAD_DOWN);
  EXPECT_EQ(stick_button(SDL_CONTROLLER_AXIS_LEFTY, 0), SDL_CONTROLLER_BUTTON_INVALID);
  EXPECT_EQ(stick_button(SDL_CONTROLLER_AXIS_RIGHTX, 1), SDL_CONTROLLER_BUTTON_INVALID);
}

}  // namespace
