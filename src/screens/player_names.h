/*
 * Declares the step that asks for both players' names and offers the scoresheet.
 */
#pragma once

void enter_player_names();
