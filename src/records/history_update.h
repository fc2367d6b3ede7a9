// After a complete set: both players' results into the history file, the
// records re-ranked, and the offer to see the rankings; nothing at all when
// the run's sets are not kept (a demonstration).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "records/history_file.h"

void update_histories();

// The ranking score of a record, rounded half to even. Damaged records whose
// score has no finite value rank at the very bottom or top.
std::int32_t ranking_score(int sets_played, int sets_won, int rating_average, int rating_highest);

// A record number with its ranking score.
struct ranked_record {
  std::int32_t score = 0;
  int record_number = 0;
};

// Descending order of score by a gap sort whose order of equal scores every
// history file written so far depends on.
void sort_by_ranking(std::vector<ranked_record>& records);

// One record's counts after a set rated `set_rating`, won or lost. Numbers
// stop at the limits of their 16-bit fields.
void add_set_to_record(history_record& record, int set_rating, bool won);

// The records after a set between the two players (names as typed, any
// case): each player's first record by name updated, the players not found
// appended, and all re-ranked. Into an empty history the set winner goes
// first and the loser second, without a ranking. Equal ratings credit the
// set to player 2.
void fold_set_into_records(std::vector<history_record>& records, const std::string& name_1, int rating_1,
                           const std::string& name_2, int rating_2);
