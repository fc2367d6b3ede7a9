#pragma once

// One turn of current_player. Returns after exactly one of: a shot was fired,
// the player had no men left (round_over), F2 (reset_scene_requested) or
// Esc (quit_set).
void play_turn();
