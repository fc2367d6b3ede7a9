#include "records/history_update.h"

#include <algorithm>
#include <limits>
#include <string>
#include <utility>

#include "console/boxes.h"
#include "console/letter_case.h"
#include "console/mouse.h"
#include "console/yes_no.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/display.h"
#include "platform/extended_real.h"
#include "platform/journal.h"
#include "records/scoresheet.h"

namespace {

constexpr int largest_count = 32767;
constexpr int smallest_count = -32768;

int clamp_to_field(std::int32_t value) {
  return static_cast<int>(std::clamp<std::int32_t>(value, smallest_count, largest_count));
}

const std::string failure = "saving the players' history failed";

}  // namespace

std::int32_t ranking_score(int sets_played, int sets_won, int rating_average, int rating_highest) {
  // Every history file on players' disks was ranked with 80-bit x87
  // arithmetic; another precision would reorder records with close scores.
  using real = extended_real;
  const real p{sets_played}, w{sets_won}, a{rating_average}, h{rating_highest};
  const real one{1}, five{5}, ten{10};
  const real score = (p / ten + w / five) + (a + h / five) * ((w + one) / (p + one));
  // Only a damaged count of -1 sets played divides by zero.
  if (score.is_nan()) return std::numeric_limits<std::int32_t>::min();
  if (score >= real{std::numeric_limits<std::int32_t>::max()}) return std::numeric_limits<std::int32_t>::max();
  if (score <= real{std::numeric_limits<std::int32_t>::min()}) return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(score.round_to_whole());
}

void sort_by_ranking(std::vector<ranked_record>& records) {
  // Positions j count from 1 as in the file: element j - 1.
  int count = static_cast<int>(records.size());
  for (int gap = count / 2; gap > 0; gap /= 2) {
    for (int i = 1; i <= count - gap; ++i) {
      for (int j = i; j >= 1 && records[j - 1].score < records[j - 1 + gap].score; j -= gap)
        std::swap(records[j - 1], records[j - 1 + gap]);
    }
  }
}

void add_set_to_record(history_record& record, int set_rating, bool won) {
  std::int32_t total = std::int32_t{record.rating_average} * record.sets_played;
  record.sets_played = std::min(record.sets_played + 1, largest_count);
  total += set_rating;
  // A damaged count of -1 leaves nothing to divide by: the average stays.
  if (record.sets_played != 0) record.rating_average = clamp_to_field(total / record.sets_played);
  if (won) record.sets_won = std::min(record.sets_won + 1, largest_count);
  if (set_rating > record.rating_highest) record.rating_highest = set_rating;
}

namespace {

history_record first_record(const std::string& name, int rating, bool won) {
  history_record record;
  record.name = upper_case(name);
  record.sets_played = 1;
  record.sets_won = won ? 1 : 0;
  record.rating_average = rating;
  record.rating_highest = rating;
  return record;
}

}  // namespace

void fold_set_into_records(std::vector<history_record>& records, const std::string& name_1, int rating_1,
                           const std::string& name_2, int rating_2) {
  const std::string names[3] = {"", upper_case(name_1), upper_case(name_2)};
  const int ratings[3] = {0, rating_1, rating_2};
  const int set_winner = rating_1 > rating_2 ? 1 : 2;

  // The very first set: the winner becomes rank 1 without a ranking pass.
  if (records.empty()) {
    const int loser = 3 - set_winner;
    records.push_back(first_record(names[set_winner], ratings[set_winner], true));
    records.push_back(first_record(names[loser], ratings[loser], false));
    return;
  }

  bool matched[3] = {false, false, false};
  for (history_record& record : records) {
    const std::string name = trim_trailing_blanks(record.name);
    // Both players may carry the same name: then both sets go into this one record.
    for (int player = 1; player <= 2; ++player) {
      if (matched[player] || names[player] != name) continue;
      add_set_to_record(record, ratings[player], player == set_winner);
      matched[player] = true;
    }
  }
  for (int player = 1; player <= 2; ++player) {
    if (!matched[player]) records.push_back(first_record(names[player], ratings[player], player == set_winner));
  }

  std::vector<ranked_record> ranking;
  ranking.reserve(records.size());
  for (std::size_t n = 0; n < records.size(); ++n) {
    const history_record& r = records[n];
    ranking.push_back(
        {ranking_score(r.sets_played, r.sets_won, r.rating_average, r.rating_highest), static_cast<int>(n) + 1});
  }
  sort_by_ranking(ranking);
  std::vector<history_record> ranked;
  ranked.reserve(records.size());
  for (const ranked_record& entry : ranking) ranked.push_back(std::move(records[entry.record_number - 1]));
  records = std::move(ranked);
}

namespace {

void ask_for_rankings() {
  draw_box(19, 16, 21, 65, colour::blue, colour::black);
  locate(20, 18);
  set_colors(colour::light_red, colour::black);
  print_text("Do you want to see the players' rankings?  ");
  set_colors(colour::yellow, colour::black);
  print_text("y/n");
  mouse_confine(20, 61, 20, 63);
  mouse_move_to(20, 62);
  yes_no_question question;
  question.yes_column = 61;
  question.no_column = 63;
  if (!ask_yes_no(question)) return;
  game.rankings_shown = true;
  // Browsing and erasing depend on this machine's own history.
  journal_local(true);
  show_scoresheet();
  journal_local(false);
}

}  // namespace

void update_histories() {
  if (!game.history_kept) return;
  draw_box(19, 18, 21, 62, colour::blue, colour::black);
  locate(20, 20);
  set_colors(colour::light_red, colour::black);
  print_text("Updating Players' histories.  Stand by...");

  std::vector<history_record> records;
  // Without a history to read there is nothing to rank or show; the player
  // was told why and the game goes on.
  if (!begin_history_change(records, failure)) return;
  fold_set_into_records(records, game.player_name[1], game.set_rating[1], game.player_name[2], game.set_rating[2]);
  // On failure the old history stays as it was, and the scoresheet shows it.
  commit_history_change(records, failure);
  ask_for_rankings();
}
