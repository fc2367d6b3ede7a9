// The window host's gamepad code with SDL's own virtual game controller,
// plugged in and out while it runs, under a virtual X display as the window
// host runs (smoke.gamepad starts one; without a display these skip).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "console/yes_no.h"
#include "flow/state_dump.h"
#include "hosts/headless/headless.h"
#include "hosts/sdl/gamepad.h"
#include "platform/devices.h"
#include "support/virtual_pad.h"

namespace {

const std::string enter = "\r", escape = "\x1b";
const std::string left = std::string("\0K", 2), right = std::string("\0M", 2), up = std::string("\0H", 2);

class gamepad_device : public testing::Test {
 protected:
  void SetUp() override {
    if (std::getenv("DISPLAY") == nullptr) GTEST_SKIP() << "needs an X display: ctest runs these as smoke.gamepad";
    headless_reset();
    // Without a window manager the test's window never gets the focus, and
    // SDL drops a pad's events while no window of the program has it.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0) << SDL_GetError();
    window_ = SDL_CreateWindow("Cannonix", 0, 0, 320, 240, 0);
    ASSERT_NE(window_, nullptr) << SDL_GetError();
    gamepad_start();
  }
  void TearDown() override {
    if (std::getenv("DISPLAY") == nullptr) return;
    unplug();
    gamepad_stop();
    SDL_DestroyWindow(window_);
    SDL_Quit();
  }

  void plug_in() {
    const int index = plug_in_virtual_pad();
    ASSERT_GE(index, 0) << SDL_GetError();
    pad_ = SDL_JoystickOpen(index);
    ASSERT_NE(pad_, nullptr) << SDL_GetError();
  }
  void unplug() {
    if (pad_ == nullptr) return;
    const int index = device_index_of(SDL_JoystickInstanceID(pad_));
    SDL_JoystickClose(pad_);
    pad_ = nullptr;
    if (index >= 0) SDL_JoystickDetachVirtual(index);
  }
  static int device_index_of(SDL_JoystickID id) {
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
      if (SDL_JoystickGetDeviceInstanceID(i) == id) return i;
    }
    return -1;
  }

  void button(SDL_GameControllerButton b, bool down) { SDL_JoystickSetVirtualButton(pad_, b, down ? 1 : 0); }
  void axis(SDL_GameControllerAxis a, int value) { SDL_JoystickSetVirtualAxis(pad_, a, static_cast<Sint16>(value)); }

  // What the window host does when it pumps its events at `now`.
  static void pump(double now) {
    gamepad_poll();
    SDL_Event event;
    while (SDL_PollEvent(&event)) gamepad_handle(event, now);
    gamepad_repeat(now);
  }

  static std::vector<std::string> keys() {
    std::vector<std::string> got;
    while (peek_byte(keyboard_head_address) != peek_byte(keyboard_tail_address)) got.push_back(read_key());
    return got;
  }

  SDL_Window* window_ = nullptr;
  SDL_Joystick* pad_ = nullptr;
};

using keys_t = std::vector<std::string>;

TEST_F(gamepad_device, a_pad_plugged_in_while_running_is_taken_and_let_go_when_pulled) {
  pump(0);
  EXPECT_EQ(gamepad_count(), 0);
  EXPECT_TRUE(std::isinf(gamepad_next_due(0))) << "no pad: nothing to wake for";
  plug_in();
  pump(0);
  ASSERT_EQ(gamepad_count(), 1);
  EXPECT_LE(gamepad_next_due(0), 0.02) << "an open pad is polled often";

  button(SDL_CONTROLLER_BUTTON_A, true);
  pump(0.1);
  button(SDL_CONTROLLER_BUTTON_A, false);
  pump(0.2);
  EXPECT_EQ(keys(), keys_t{enter});

  unplug();
  pump(0.3);
  EXPECT_EQ(gamepad_count(), 0);
  plug_in();  // and once more
  pump(0.4);
  ASSERT_EQ(gamepad_count(), 1);
  button(SDL_CONTROLLER_BUTTON_B, true);
  pump(0.5);
  EXPECT_EQ(keys(), keys_t{escape});
}

TEST_F(gamepad_device, held_directions_repeat_like_held_keys_and_a_held_a_does_not) {
  plug_in();
  pump(0);
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  button(SDL_CONTROLLER_BUTTON_A, true);
  pump(1);
  EXPECT_EQ(keys(), (keys_t{enter, left}));       // in the order SDL reports the buttons
  EXPECT_DOUBLE_EQ(gamepad_next_due(1.2), 1.21);  // polling comes before the repeat
  pump(1.49);
  EXPECT_TRUE(keys().empty());
  pump(1.5);
  pump(1.5 + 1.0 / 15);
  EXPECT_EQ(keys(), (keys_t{left, left}));
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, false);
  pump(1.6);
  pump(3);
  EXPECT_TRUE(keys().empty()) << "released: no more repeats";

  // Pulled out while held: the repeats end with the pad.
  button(SDL_CONTROLLER_BUTTON_DPAD_LEFT, true);
  pump(4);
  unplug();
  pump(5);
  EXPECT_EQ(keys(), keys_t{left});
}

TEST_F(gamepad_device, the_left_stick_moves_like_the_arrow_keys) {
  plug_in();
  pump(0);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 30000);
  pump(0.1);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 12000);  // still held that way
  pump(0.2);
  axis(SDL_CONTROLLER_AXIS_LEFTX, 0);
  pump(0.3);
  axis(SDL_CONTROLLER_AXIS_LEFTY, -30000);
  pump(0.4);
  axis(SDL_CONTROLLER_AXIS_RIGHTX, 30000);  // the right stick is not used
  pump(0.5);
  EXPECT_EQ(keys(), (keys_t{right, up}));
}

// The pad is pressed from inside the program's wait: the `state` command
// runs there, and its writer presses the button.
SDL_Joystick* question_pad = nullptr;
SDL_GameControllerButton question_button = SDL_CONTROLLER_BUTTON_A;

void press_during_the_wait(std::FILE*) {
  SDL_JoystickSetVirtualButton(question_pad, question_button, 1);
  gamepad_poll();
  SDL_Event event;
  while (SDL_PollEvent(&event)) gamepad_handle(event, 0);
  SDL_JoystickSetVirtualButton(question_pad, question_button, 0);
  gamepad_poll();
  while (SDL_PollEvent(&event)) gamepad_handle(event, 0);
}

TEST_F(gamepad_device, at_a_yes_no_question_a_answers_y_and_b_answers_n) {
  plug_in();
  pump(0);
  question_pad = pad_;
  headless_set_state_writer(press_during_the_wait);
  for (const bool yes : {true, false}) {
    question_button = yes ? SDL_CONTROLLER_BUTTON_A : SDL_CONTROLLER_BUTTON_B;
    headless_add_script({"state /dev/null", "wait 0.01"});
    EXPECT_EQ(ask_yes_no(yes_no_question{}), yes);
  }
  headless_set_state_writer(write_state_dump);
  button(SDL_CONTROLLER_BUTTON_A, true);  // no question now: Enter again
  pump(1);
  EXPECT_EQ(keys(), keys_t{enter});
}

}  // namespace
