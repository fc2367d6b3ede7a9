#pragma once

void show_scoresheet();
void show_scoresheet_keys();
void delete_player_record();
