/*
 * Sets up the text screen before the exit, because host_exit must not come back into a
 * [[noreturn]] function.
 */
#include "console/program_end.h"

#include "platform/display.h"
#include "platform/host.h"

void shut_down() {
  set_text_mode();
  set_colors(colour::light_grey, colour::black, colour::black);
  clear_screen();
  host_exit(0);
}
