// Game controllers in the window host, through SDL's game controller
// interface: a pad plugged in before or while the game runs is opened, its
// buttons and left stick go into the keyboard buffer as the keys of
// hosts/common/pad_mapping.h, and held directions repeat. SDL is told not to poll
// the pads on its own (it would wake every millisecond while one is
// plugged in); the host polls them when it pumps its events, and
// gamepad_next_due() keeps its sleeps short enough while a pad is open.
#pragma once

#include <SDL.h>

#include "hosts/common/pad_mapping.h"

// SDL's name of a button as the pads' table names it.
pad_button pad_button_of(SDL_GameControllerButton button);

// Starts the game controller subsystem; without one the game plays on
// without a pad.
void gamepad_start();

// Reads the pads' state and their plugging in and out; SDL turns what
// changed into events. Called before the window's events are polled.
void gamepad_poll();

// A controller event (a pad added or removed, a button, an axis): true when
// it put a key into the keyboard buffer.
bool gamepad_handle(const SDL_Event& event, double now);

// Repeats of held inputs that are due by `now`: true when a key went in.
bool gamepad_repeat(double now);

// When the host must wake next for the pads: the next repeat, and the next
// poll while a pad is open; far in the future without a pad.
double gamepad_next_due(double now);

// Pads open now.
int gamepad_count();

// Closes the pads and forgets what was held (before SDL_Quit, in the tests).
void gamepad_stop();
