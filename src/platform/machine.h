// What the emulated machine offers its hosts: the picture to show, the text
// cells to dump, and the inputs to feed into the keyboard buffer and the
// mouse driver. Used only by the host files; the game uses display.h and
// devices.h.
#pragma once

#include <cstdint>
#include <vector>

// Picture
int screen_mode();  // 0 text, 9 or 12
// Size of the picture as the window shows it before scaling:
// 640 x 400 in text mode, 640 x 350 or 640 x 480 in the graphics modes.
int frame_width();
int frame_height();
// Increases with every change of what the picture shows (cells, pixels,
// palette, cursor position, shape or visibility, mode).
std::uint64_t frame_version();
// The picture as 0xRRGGBB pixels, row by row, without the mouse pointer.
// cursor_on selects the blink phase of the text cursor.
void render_frame(std::vector<std::uint32_t>& pixels, bool cursor_on);
// Whether the text cursor is shown, so that the blink phase matters.
bool text_cursor_shown();

// A rectangle of frame pixels.
struct frame_rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};
// What a host that shows the picture needs to draw again: the pixels that
// changed since its last call (text cells, drawing, the cursor's cell; all
// of them after a change of mode, palette or border). Each call starts the
// next area afresh.
frame_rect take_changed_area();
// Renders `area` of the picture into `pixels`, a whole frame kept by the
// host (frame_width() x frame_height(), row by row). A buffer of another
// size is resized and rendered whole.
void render_frame_area(std::vector<std::uint32_t>& pixels, const frame_rect& area, bool cursor_on);
// The pixels where the text cursor's two blink phases differ (in every
// mode); empty when no cursor shows.
frame_rect cursor_area();
// Rows of text cells in the current mode: 25, or 30 in mode 12.
int text_rows();
int cell_character(int row, int column);  // code page 437 code
int cell_attribute(int row, int column);  // foreground + 16 x background
// The colour of the screen's outer frame (overscan) as 0xRRGGBB.
std::uint32_t border_rgb();
// In a graphics mode, the colour attribute (0..15) of a framebuffer pixel;
// -1 outside the mode's picture or in text mode.
int pixel_attribute(int x, int y);

// Keyboard: a key press as the BIOS would store it (character, scan code).
// Returns false when the type-ahead buffer is full (15 keys) and the key is lost.
bool keyboard_push(int character, int scan_code);
int keyboard_shift_state();  // the byte at 1047
void keyboard_set_shift_state(int value);
// Counts the program's writes of the buffer's head word, which is how it
// empties the buffer: a host drops input older than such a flush.
std::uint64_t keyboard_flush_count();

// Mouse driver: the host reports the pointer (in pixels of the current mode;
// the driver keeps it inside the range set by functions 7 and 8) and the
// button bits (1 left, 2 right, 4 middle).
void mouse_driver_move(int x, int y);
void mouse_driver_buttons(int bits);
bool mouse_driver_pointer_shown();  // function 1 balanced against 2
int mouse_driver_x();
int mouse_driver_y();
// Counts the pointer moves the program made itself (function 4 and range
// clamps), so that a host can move the real pointer along.
std::uint64_t mouse_driver_program_moves();
// The driver's coordinate space: 640 x 200 in text mode, the mode's pixels otherwise.
int mouse_driver_width();
int mouse_driver_height();

// Files: increases with every change the program makes to its files on
// disk (created, written, renamed, deleted), so that a host that keeps the
// files somewhere else as well knows when to save them.
std::uint64_t files_version();

// Code page 437 glyphs, one byte per pixel row, bit 7 leftmost.
extern const std::uint8_t font_8x16[256][16];
extern const std::uint8_t font_8x14[256][14];
