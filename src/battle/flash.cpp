#include "battle/flash.h"

#include "platform/display.h"

void flash_sky(int colour) {
  // No wait between the two: the display keeps each colour visible for a frame.
  set_colors(keep, colour);
  set_colors(keep, 0);
}
