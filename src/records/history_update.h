#pragma once

#include <cstdint>

void update_histories();
// The ranking score of a record, rounded half to even.
std::int32_t ranking_score(int sets_played, int sets_won, int rating_average, int rating_highest);
