// The page's keyboard and mouse events into the emulated keyboard buffer
// and mouse driver.
#pragma once

// Takes every event the page has queued. Returns true when any input came
// (a key, a button, a move).
bool input_pump();

// A mouse driver reading is about to be answered: it sees the buttons
// pressed since the last reading even when they are up again.
void input_mouse_reading();
