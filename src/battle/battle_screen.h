#pragma once

void setup_battle_screen();
int speed_knob_column(int speed);
