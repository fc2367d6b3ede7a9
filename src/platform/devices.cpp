#include "platform/devices.h"

#include "platform/devices_internal.h"

void devices_reset() {
  keyboard_power_on();
  speaker_power_on();
  mouse_driver_power_on();
  files_close_all();
}
