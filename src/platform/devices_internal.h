// Pieces of the devices half of the machine that only devices_reset needs
// to reach: each device file brings its own state back to power-on.
#pragma once

void keyboard_power_on();
void speaker_power_on();
void mouse_driver_power_on();
void files_close_all();
// A wait for input comes between two delays: the second starts afresh.
void break_delay_chain();
