/*
 * Turn, impact and statistics code call these without testing sound_on.
 */
#pragma once

void play_rising_cue();
void play_beep_cue();
void play_failure_cue();
