#pragma once

// After a round that ended with a winner: counts the round for round_winner,
// shows the round and set figures and, before round 10, asks "Another
// round?" (an "n" sets quit_set).
void show_round_statistics();

// Sets set_rating for both players and, when at least one round was begun,
// shows the final rating over round_number rounds. Waits for nothing.
void show_final_rating();

// A player's rating for a set: a third of the kills plus 7 a round won.
int rating_for_set(int total_kills, int rounds_won);

// Rounds won as a whole percentage of round_number rounds (> 0), halves to even.
int percent_of_rounds_won(int rounds_won, int round_number);
