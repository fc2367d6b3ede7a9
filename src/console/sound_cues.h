// Short fixed tone sequences the screens use as signals. Each is silent (and
// returns at once) when sound is off.
#pragma once

void play_rising_cue();   // a turn begins; "Another round?" is asked
void play_beep_cue();     // a limit is reached; a shell lands at the field's edge
void play_failure_cue();  // a player has lost by running out of men; a name is not on file
