#pragma once

#include <string>

void run_configuration();
void load_default_config();
// The value of a line's longest leading decimal number, leading blanks skipped; 0 if none.
double leading_number(const std::string& line);
// Reads "Cannonix.CFG" into config_lines and validates them (sets video_mode, sound_on, game_speed).
void load_configuration();
void validate_configuration();
