// SDL's buttons named as the pads' shared table names them.
#include <gtest/gtest.h>

#include "hosts/sdl/gamepad.h"

namespace {

// Runs a table of SDL controller buttons through pad_button_of and compares each with the button
// the shared pad table uses, so a row that drifts apart shows up here. The paddle and SDL's
// invalid value must both come back as none: a button without a counterpart is reported as no
// button, not as a neighbouring one.
TEST(gamepad_mapping, sdl_buttons_are_the_tables_buttons) {
  const struct {
    SDL_GameControllerButton sdl;
    pad_button button;
  } cases[] = {
      {SDL_CONTROLLER_BUTTON_A, pad_button::a},
      {SDL_CONTROLLER_BUTTON_B, pad_button::b},
      {SDL_CONTROLLER_BUTTON_X, pad_button::x},
      {SDL_CONTROLLER_BUTTON_Y, pad_button::y},
      {SDL_CONTROLLER_BUTTON_BACK, pad_button::back},
      {SDL_CONTROLLER_BUTTON_GUIDE, pad_button::guide},
      {SDL_CONTROLLER_BUTTON_START, pad_button::start},
      {SDL_CONTROLLER_BUTTON_LEFTSTICK, pad_button::left_stick},
      {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, pad_button::left_shoulder},
      {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, pad_button::right_shoulder},
      {SDL_CONTROLLER_BUTTON_DPAD_UP, pad_button::up},
      {SDL_CONTROLLER_BUTTON_DPAD_DOWN, pad_button::down},
      {SDL_CONTROLLER_BUTTON_DPAD_LEFT, pad_button::left},
      {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, pad_button::right},
      {SDL_CONTROLLER_BUTTON_PADDLE1, pad_button::none},
      {SDL_CONTROLLER_BUTTON_INVALID, pad_button::none},
  };
  // EXPECT lets the loop go on after a mismatch, and the SDL number printed tells which row it
  // was.
  for (const auto& c : cases) EXPECT_EQ(pad_button_of(c.sdl), c.button) << c.sdl;
}

}  // namespace
