// The battlefield of a round: ground, stars, moon, guns and wind.
#pragma once

// Generates a new terrain, gun positions and wind, moves the moon's phase on
// by one round (kept on a replay after F2), draws the scene into the battle
// viewport and refreshes the set, round and wind figures of the panel.
void build_scene();
