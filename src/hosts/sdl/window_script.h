// The window played by a script (cannonix --script FILE): the script player
// of hosts/common on the window's clock. Its `wait`, `after` and
// --max-seconds are real seconds, or, with --virtual-clock, seconds of a
// clock that moves only when the game waits, as in cannonix-headless: the
// window then never sleeps for the game.
#pragma once

#include <string>

// Reads the script (a faulty line ends the run, code 3) and sets the
// player up; real_now is the window's own clock in seconds.
void window_script_start(const std::string& path, bool virtual_clock, double max_seconds, double (*real_now)());

bool window_script_playing();
bool window_script_virtual_clock();

// The host's clock: the virtual one under --virtual-clock, else real_now.
double window_script_now(double real_now);

// Under --virtual-clock, the wait until t: the clock moves there at once,
// running what the script has due on the way. False otherwise (the window
// waits as always).
bool window_script_wait(double t);

// Runs what is due by now and ends the run past --max-seconds (code 2).
void window_script_tick(double real_now);

// The script's outputs and checks left, at the end of the program.
void window_script_finish();
