#pragma once

void show_round_statistics();
void show_final_rating();
