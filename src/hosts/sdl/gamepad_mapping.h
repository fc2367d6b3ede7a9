// How a game controller's buttons and left stick become the keys of the PC:
// which key a button stands for (at a "y/n" question A and B answer), which
// arrow key the stick is held towards, and which held inputs repeat as a
// held key would. Pure: the window host's gamepad code applies it.
#pragma once

#include <SDL.h>

#include "flow/host_view.h"

struct pad_key {
  bool push = false;  // false: the button stands for no key
  int character = 0;
  int scan_code = 0;
};

// The key a button press stands for while the game waits for `waiting`.
pad_key key_of_button(SDL_GameControllerButton button, game_wait waiting);

// Whether a held button repeats its key, like a held key on the keyboard:
// the directions and the shoulder buttons (game speed) do, the others not,
// so that holding A never fires twice.
bool button_repeats(SDL_GameControllerButton button);

// The stick's direction on one axis (-1, 0 or 1) from the axis value and the
// direction it held so far: it must pass well out of the middle to count and
// come back close to it to let go, so that a stick resting near the edge of
// the dead zone does not chatter.
int stick_direction(int axis_value, int held_direction);

// The d-pad button that stands for the stick's direction on an axis.
SDL_GameControllerButton stick_button(SDL_GameControllerAxis axis, int direction);

// Typematic timing of a held input, in seconds: the first repeat, then the rest.
inline constexpr double pad_repeat_delay = 0.5;
inline constexpr double pad_repeat_interval = 1.0 / 15;
