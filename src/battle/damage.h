// What a ground impact does to the guns and their men.
#pragma once

// Men killed by an impact at the given rounded distance from a gun with
// men_left men: (men_left + 1) / (distance + 1), rounded. At distance 0 that
// is one more than were there.
int casualties(int men_left, int distance);

// Applies an impact at world x of the current player's shot: the shooter's
// own gun within 4, else the enemy's within 9. Sets round_over and
// round_winner when a gun is destroyed; credits the kills.
void apply_damage(float x);
