#pragma once

// One set of up to 10 rounds with its final rating, history update and the
// play-again prompt. quit_program comes back true when the program is to end.
void play_set(bool& quit_program);

// One round on a new scene, turn after turn until it is over, replayed (F2)
// or the set is quit.
void play_round();
