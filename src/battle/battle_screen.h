#pragma once

// Opens the battle graphics mode once: palette, framed battlefield viewport
// with its 1000 x 1000 world, and the fixed labels of the status panel.
void setup_battle_screen();

// Text column of the game-speed knob on row 4 of the panel (speed 1..99).
int speed_knob_column(int speed);
