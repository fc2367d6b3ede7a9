#pragma once

// One set of up to 10 rounds with its final rating, history update and the
// play-again prompt. quit_program comes back true when the program is to end.
void play_set(bool& quit_program);

// The start of a round: fresh guns and men, the next round number, a new
// scene. play_round begins with it.
void begin_round();

// One round on a new scene, turn after turn until it is over, replayed (F2)
// or the set is quit.
void play_round();
