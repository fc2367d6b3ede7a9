// The browser side of the web host: routines of web_library.js, called
// from C++. The ones marked "yields" return to the browser's event loop
// (Asyncify) and come back when they are done.
#pragma once

#include <cstdint>

extern "C" {

// Copies a rectangle of the frame (RGBA bytes, width x height) onto the
// page's picture canvas, resizing the canvas when the mode changed.
void cx_web_present(const std::uint8_t* rgba, int width, int height, int x, int y, int w, int h);

// Size in device pixels of the layer over the picture that shows the pointer.
int cx_web_pointer_layer_width();
int cx_web_pointer_layer_height();
// Shows the pointer image (RGBA, w x h) with its top left corner at (x, y)
// of the pointer layer; w = 0 hides it.
void cx_web_show_pointer(const std::uint8_t* rgba, int w, int h, int x, int y);

// The next input event from the page, 0 when none waits. `values` receives
// up to 6 numbers, `code` the KeyboardEvent.code of a key (0-terminated).
int cx_web_next_event(int* values, char* code, int code_size);

// While a pad is connected: queues what changed on the pads since the last
// look (buttons, the left stick) and returns 1; 0, at no cost, without one.
int cx_web_poll_pads();

// What the game waits for now has changed: its name ("any_key", "yes_no",
// "text_field", "battle_key", "menu", "scoresheet", "nothing") and, for a
// text field, how many characters it takes. The page's touch pad shows the
// keys it needs.
void cx_web_waiting(const char* what, int field_length);

// Yields: sleeps `milliseconds` (0: only lets the browser run), waking
// early when an input event arrives. `settled` tells the page that the
// program waits for input with its picture shown.
void cx_web_sleep(double milliseconds, int settled);
// Yields until the browser has shown the picture canvas as it is now.
void cx_web_wait_shown();

// The page never makes sound (the tones are still listed).
void cx_web_silence();

// A tone of the speaker: start, length and `now` in the host's seconds.
void cx_web_tone(double start, double frequency_hz, double ticks, double seconds, double now);

// The game's files changed: they are saved to the browser's storage.
void cx_web_files_changed();
// Yields until every change of the files is saved, then tells the page
// that the program ended with `code`.
void cx_web_program_ended(int code);

// Shows a line of text to the player on the page.
void cx_web_report(const char* text);

// The players' history is changed by one tab of the page at a time. Asks
// the browser's lock for the open file `fd` (operation as flock's): 0 when
// this tab holds it, 1 while it is asked for, 2 when it cannot be had.
int cx_web_lock_history(int fd, int operation);
// 1 when the lock asked for has come: the wait for it can end.
int cx_web_history_lock_ready();
}
