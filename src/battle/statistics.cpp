/*
 * Counts a finished round and shows its figures, then at the end of a set turns the running totals
 * into ratings. The winner's tally goes up before anything is printed, so the table includes the
 * round just played. Both screens divide by or print round_number, so they must run before it
 * moves on.
 */
#include "battle/statistics.h"

#include <string>

#include "console/boxes.h"
#include "console/mouse.h"
#include "console/sound_cues.h"
#include "console/text_output.h"
#include "console/yes_no.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

void print_label_and_value(int row, int column, const std::string& label, const std::string& pattern,
                           print_value value, int value_color) {
  print_at(row, column, colour::brown, label);
  set_colors(value_color);
  print_using(pattern, {value});
}

// Month-day-year with a two-digit year, hours and minutes.
void show_date_and_time() {
  const std::string date = date_text();
  print_at(8, 6, colour::brown, "Date ");
  set_colors(colour::cyan);
  // Keeps the first six characters and the last two, so mm-dd-yyyy becomes mm-dd-yy.
  print_text(date.substr(0, 6) + date.substr(date.size() - 2));
  print_at(8, 66, colour::brown, "Time ");
  set_colors(colour::cyan);
  print_text(time_text().substr(0, 5));
}

void ask_for_another_round() {
  play_rising_cue();
  print_at(14, 32, colour::light_red, "Another round?");
  set_colors(colour::yellow);
  print_text(" y/n");
  // The prompt's 14 characters from column 32 and a space put y at 47 and n at 49, which the mouse
  // limits and answer columns must match.
  mouse_confine(14, 47, 14, 49);
  mouse_move_to(14, 47);
  yes_no_question question;
  question.yes_column = 47;
  question.no_column = 49;
  question.click_sets_key_text = true;
  question.demonstration_says_yes = true;  // a demonstration plays its set out
  // After round 1 a no ends the program unrated, as play_set rates only from round 2 on.
  if (!ask_yes_no(question)) game.quit_set = true;
}

}  // namespace

// Integer division drops the remainder: 100 kills and 3 rounds won give 33 + 21 = 54.
int rating_for_set(int total_kills, int rounds_won) { return total_kills / 3 + 7 * rounds_won; }

int percent_of_rounds_won(int rounds_won, int round_number) {
  if (rounds_won == 0) return 0;
  // 1 of 8 is 12.5 and gives 12; 3 of 8 is 37.5 and gives 38.
  return static_cast<int>(round_even(100.0 * rounds_won / round_number));
}

void show_round_statistics() {
  // Must run once a round: a second call would count the win twice.
  game.rounds_won[game.round_winner] += 1;

  draw_box(7, 4, 15, 77, colour::yellow, colour::black);
  show_date_and_time();
  print_at(8, 33, colour::yellow, "Game Statistics");

  draw_box(10, 30, 12, 49, colour::light_grey, colour::black);
  locate(11, 33);
  set_colors(colour::brown);
  print_using("Round ## of ##", {game.round_number, rounds_in_a_set});

  print_at(14, 6, colour::dark_grey,
           std::string(product_name) + " " + std::string(version_text) + " " + std::string(date_line) +
               std::string(27, ' ') + "by " + std::string(author_name));

  for (int i = 1; i <= 2; ++i) {
    const int column = i == 1 ? 6 : 55;
    print_label_and_value(10, column, "Kills this game-  ", "###", game.round_kills[i], 3 + i);
    print_label_and_value(11, column, "    Total Kills-  ", "###", game.total_kills[i], 3 + i);
    print_label_and_value(12, column, "Total Games won-  ", " ##", game.rounds_won[i], 3 + i);
  }

  if (game.round_number < rounds_in_a_set) ask_for_another_round();
}

void show_final_rating() {
  for (int i = 1; i <= 2; ++i) game.set_rating[i] = rating_for_set(game.total_kills[i], game.rounds_won[i]);
  // The ratings are stored by now; returning here keeps the kill rate from a division by zero.
  if (game.round_number <= 0) return;

  draw_box(13, 6, 20, 75, colour::light_magenta, colour::black);
  // Drawn second, because draw_box blanks the inside of the outer box.
  draw_box(16, 32, 18, 47, colour::light_grey, colour::black);
  print_at(17, 34, colour::brown, "Final Rating");

  for (int i = 1; i <= 2; ++i) {
    const int column = i == 1 ? 8 : 50;
    const double kill_rate = static_cast<double>(game.total_kills[i]) / game.round_number;
    print_label_and_value(16, column, "Percent Games Won- ", "###%",
                          percent_of_rounds_won(game.rounds_won[i], game.round_number), 3 + i);
    print_label_and_value(17, column, "Average Kill Rate- ", "###", kill_rate, 3 + i);
    print_label_and_value(18, column, "   Overall Rating- ", "###", game.set_rating[i], colour::yellow);
  }
}
