/*
 * Returns the emulated devices to their power-on state together, and passes problem lines to the
 * host.
 */
#include "platform/devices.h"

#include "platform/devices_internal.h"
#include "platform/file_names.h"
#include "platform/host.h"

void devices_reset() {
  keyboard_power_on();
  speaker_power_on();
  mouse_driver_power_on();
  files_close_all();
  forget_names_on_disk();
}

void report_problem(const std::string& line) { host_report_problem(line); }
