// The blocking key-and-mouse wait and the keyboard resets.
#pragma once

#include <string>

// Waits for a key press or a mouse button, then sets event_buttons,
// event_row, event_column, key_text and key_code in the global state.
void wait_event();
void wait_any_key();
// With the computer on both sides nobody sits at the keys: a "Press any key"
// or a "y/n" question waits this long for a watcher to read it, then the
// demonstration goes on by itself.
inline constexpr double demonstration_reading_pause = 2.0;
// wait_any_key, or in a demonstration that pause.
void wait_any_key_unless_demonstration();
void flush_keyboard();
void clear_shift_state();

// The answer a click gives at a "y/n" prompt: "y" on the y, "n" on the n,
// nothing anywhere else (the slash included).
std::string click_answer(int yes_column, int no_column);
