#pragma once

void play_set(bool& quit_program);
void play_round();
