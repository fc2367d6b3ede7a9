#include "console/program_end.h"

#include "platform/display.h"
#include "platform/host.h"

void shut_down() {
  set_text_mode();
  set_colors(7, 0, 0);
  clear_screen();
  host_exit(0);
}
