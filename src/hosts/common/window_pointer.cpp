/*
 * Carries window mouse events to the mouse driver, with window_pointer holding what must last
 * between calls. Each batch runs from pointer_batch_begins, which sets the two flags, through the
 * motion and button calls that obey them, to pointer_batch_ends, which clears them.
 * pointer_reading belongs just before the driver answers the program.
 */
#include "hosts/common/window_pointer.h"

#include "platform/machine.h"

namespace {

void hand_buttons_to_driver(const window_pointer& pointer) {
  mouse_driver_buttons(pointer.buttons_down | pointer.buttons_unread);
}

void move_driver_pointer(const fit_rect& fit, int x, int y) {
  int driver_x = 0, driver_y = 0;
  window_to_driver(fit, x, y, mouse_driver_width(), mouse_driver_height(), driver_x, driver_y);
  mouse_driver_move(driver_x, driver_y);
}

}  // namespace

bool pointer_batch_begins(window_pointer& pointer) {
  const std::uint64_t moves = mouse_driver_program_moves();
  const std::uint64_t flushes = keyboard_flush_count();
  // Only a difference from the count last followed matters, so several placements between two
  // batches act as one.
  const bool placed = moves != pointer.moves_followed;
  pointer.forget_unread = placed || flushes != pointer.flushes_followed;
  pointer.ignore_motion = placed;
  pointer.moves_followed = moves;
  pointer.flushes_followed = flushes;
  return placed;
}

bool pointer_moved(window_pointer& pointer, const fit_rect& fit, int x, int y, int& warp_x, int& warp_y) {
  if (pointer.ignore_motion) return false;
  int driver_x = 0, driver_y = 0;
  window_to_driver(fit, x, y, mouse_driver_width(), mouse_driver_height(), driver_x, driver_y);
  mouse_driver_move(driver_x, driver_y);
  // Held inside the program's range, the desktop's pointer stops at its edge too.
  if (mouse_driver_x() == driver_x && mouse_driver_y() == driver_y) return false;
  pointer_window_position(fit, warp_x, warp_y);
  // No warp is asked for when the held position falls on the window pixel the pointer is already
  // at.
  return warp_x != x || warp_y != y;
}

void pointer_button(window_pointer& pointer, const fit_rect& fit, int bit, bool pressed, int x, int y) {
  if (!pointer.ignore_motion) move_driver_pointer(fit, x, y);
  if (pressed) {
    pointer.buttons_down |= bit;
    pointer.buttons_unread |= bit;
  } else {
    // buttons_unread keeps the bit, so a press and release in one batch still reaches the next
    // reading.
    pointer.buttons_down &= ~bit;
  }
  hand_buttons_to_driver(pointer);
}

void pointer_batch_ends(window_pointer& pointer) {
  // The batch was queued before the host looked, and so, all but surely,
  // before what the program did since the last batch.
  if (pointer.forget_unread) pointer.buttons_unread = 0;
  pointer.forget_unread = false;
  pointer.ignore_motion = false;
  hand_buttons_to_driver(pointer);
}

void pointer_reading(window_pointer& pointer) {
  // Handing over comes before clearing, or this reading would miss a click already released.
  hand_buttons_to_driver(pointer);
  pointer.buttons_unread = 0;
}

void pointer_window_position(const fit_rect& fit, int& x, int& y) {
  driver_to_window(fit, mouse_driver_x(), mouse_driver_y(), mouse_driver_width(), mouse_driver_height(), x, y);
}
