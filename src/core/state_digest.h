// The digest of what two machines playing one set share: the players, the
// settings in force, the set's and the round's state and the battlefield,
// with the count of random numbers drawn. What is one machine's own (the
// history file and the scoresheet's page, the last key and pointer reading)
// stays out, so machines with different histories agree on it.
#pragma once

#include <cstdint>

std::uint64_t shared_state_digest();
// The digest noted in the journal at the end of a round (round 1..) or of
// the set (round 0).
void note_state_digest(int round);
