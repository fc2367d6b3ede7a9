// The hand on a window's mouse, fed into the emulated mouse driver. The
// window reports motion and buttons as events, in batches each time the host
// looks at its queue; the driver answers the program's readings from what
// they left.
//
// A press is kept for the next reading even when the button is up again by
// then, so that a quick click is not lost between two readings. But a press
// that no reading saw before the program reset the driver, placed the
// pointer or emptied the keyboard buffer is dropped, as a real driver's
// button state would have it: a click on a screen that reads only keys must
// not answer a question asked later. A button still held is down for every
// reading, as on a real driver.
#pragma once

#include <cstdint>

#include "hosts/common/frame_fit.h"

struct window_pointer {
  int buttons_down = 0;    // held by the hand
  int buttons_unread = 0;  // pressed since the last reading
  std::uint64_t moves_followed = 0;
  std::uint64_t flushes_followed = 0;
  bool forget_unread = false;  // the program acted since the last batch
  bool ignore_motion = false;  // ... and placed the pointer, which older motion must not undo
};

// Before a batch of events: true when the program placed the pointer since
// the last batch; the host then brings the desktop's pointer there
// (pointer_window_position) if the pointer is over the window.
bool pointer_batch_begins(window_pointer& pointer);

// The pointer moved to window pixel (x, y). True when the program's range
// holds the driver's pointer elsewhere: (warp_x, warp_y) is then where the
// desktop's pointer belongs.
bool pointer_moved(window_pointer& pointer, const fit_rect& fit, int x, int y, int& warp_x, int& warp_y);

// A button (bit 1 left, 2 right, 4 middle) went down or up at window pixel (x, y).
void pointer_button(window_pointer& pointer, const fit_rect& fit, int bit, bool pressed, int x, int y);

// After the batch: drops the presses that the program's reset, placement
// or flush made stale, and hands the buttons to the driver.
void pointer_batch_ends(window_pointer& pointer);

// A reading of the driver is about to be answered: it sees the unread
// presses, and the next one only what the hand still holds.
void pointer_reading(window_pointer& pointer);

// The window pixel that shows the driver's pointer.
void pointer_window_position(const fit_rect& fit, int& x, int& y);
