#include "records/history_update.h"

#include <algorithm>
#include <cmath>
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
#include "records/scoresheet.h"

// Every history file on players' disks was ranked with 80-bit x87
// arithmetic; another precision would reorder records with close scores.
static_assert(std::numeric_limits<long double>::digits == 64, "the ranking needs a 64-bit significand");

namespace {

constexpr int largest_count = 32767;
constexpr int smallest_count = -32768;

int clamp_to_field(std::int32_t value) {
  return static_cast<int>(std::clamp<std::int32_t>(value, smallest_count, largest_count));
}

const std::string failure = "the players' history was not updated";

}  // namespace

std::int32_t ranking_score(int sets_played, int sets_won, int rating_average, int rating_highest) {
  long double p = sets_played, w = sets_won, a = rating_average, h = rating_highest;
  long double score = (p / 10 + w / 5) + (a + h / 5) * ((w + 1) / (p + 1));
  // Only a damaged count of -1 sets played divides by zero.
  if (std::isnan(score)) return std::numeric_limits<std::int32_t>::min();
  if (score >= static_cast<long double>(std::numeric_limits<std::int32_t>::max()))
    return std::numeric_limits<std::int32_t>::max();
  if (score <= static_cast<long double>(std::numeric_limits<std::int32_t>::min()))
    return std::numeric_limits<std::int32_t>::min();
  return static_cast<std::int32_t>(std::llrint(score));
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

history_record first_record(int player, int set_winner) {
  history_record record;
  record.name = upper_case(game.player_name[player]);
  record.sets_played = 1;
  record.sets_won = player == set_winner ? 1 : 0;
  record.rating_average = game.set_rating[player];
  record.rating_highest = game.set_rating[player];
  return record;
}

// The very first set: the winner becomes rank 1 without a ranking pass.
void start_history(int set_winner) {
  int loser = 3 - set_winner;
  if (!write_history_record(1, first_record(set_winner, set_winner)) ||
      !write_history_record(2, first_record(loser, set_winner))) {
    report_history_failure(failure);
  }
  game.history_count = 2;
  close_history();
}

// Updates the players' records in place (a name may be typed in any case),
// appends the players not found, then rewrites the file in ranking order.
void fold_set_into_history(int set_winner) {
  bool matched[3] = {false, false, false};
  int old_count = game.history_count;
  history_record record;
  for (int n = 1; n <= old_count; ++n) {
    if (!read_history_record(n, record)) {
      report_history_failure(failure);
      close_history();
      return;
    }
    std::string name = trim_trailing_blanks(record.name);
    bool changed = false;
    // Both players may carry the same name: then both sets go into this one record.
    for (int player = 1; player <= 2; ++player) {
      if (matched[player] || upper_case(game.player_name[player]) != name) continue;
      add_set_to_record(record, game.set_rating[player], player == set_winner);
      matched[player] = true;
      changed = true;
    }
    if (changed && !write_history_record(n, record)) {
      report_history_failure(failure);
      close_history();
      return;
    }
  }

  for (int player = 1; player <= 2; ++player) {
    if (matched[player]) continue;
    if (!write_history_record(game.history_count + 1, first_record(player, set_winner))) {
      report_history_failure(failure);
      close_history();
      return;
    }
    ++game.history_count;
  }

  std::vector<ranked_record> ranking;
  for (int n = 1; n <= game.history_count; ++n) {
    if (!read_history_record(n, record)) {
      report_history_failure(failure);
      close_history();
      return;
    }
    ranking.push_back(
        {ranking_score(record.sets_played, record.sets_won, record.rating_average, record.rating_highest), n});
  }
  sort_by_ranking(ranking);
  std::vector<int> order;
  for (const ranked_record& entry : ranking) order.push_back(entry.record_number);
  // On failure the records stay updated in their old order; the rewrite reports it.
  rewrite_history(order);
}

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
  show_scoresheet();
}

}  // namespace

void update_histories() {
  draw_box(19, 18, 21, 62, colour::blue, colour::black);
  locate(20, 20);
  set_colors(colour::light_red, colour::black);
  print_text("Updating Players' histories.  Stand by...");

  // Equal ratings credit the set to player 2.
  int set_winner = game.set_rating[1] > game.set_rating[2] ? 1 : 2;
  open_history();
  // Without a history file there is nothing to rank or show; the reason is on
  // standard error and the game goes on.
  if (game.history_file == 0) return;
  if (game.history_count == 0)
    start_history(set_winner);
  else
    fold_set_into_history(set_winner);
  ask_for_rankings();
}
