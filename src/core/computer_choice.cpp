/*
 * Keeps the run's choice of computer sides and levels, and derives the names and the title from
 * it. The setters with a table argument do the work, and the one-argument forms pass them the
 * global table. Sides and levels are stored apart, so they can be chosen in either order.
 */
#include "core/computer_choice.h"

#include "core/game_constants.h"

computer_choice_table computer_choice;

// The range test must come first: 0 would read the unused element and 3 would run past the array.
bool computer_plays(int player) { return (player == 1 || player == 2) && computer_choice.plays[player]; }

bool demonstration_running() { return computer_plays(1) && computer_plays(2); }

std::string computer_name(computer_level level) {
  switch (level) {
    case computer_level::easy: return "Recruit";
    case computer_level::sharp: return "Marksman";
    default: return "Computer";
  }
}

std::string computer_side_name(const computer_choice_table& table, int player) {
  const std::string name = computer_name(table.level[player]);
  // Swaps 1 and 2 (3 - 1 = 2, 3 - 2 = 1); the player must be one of these, as nothing checks the
  // index here.
  const int other = 3 - player;
  if (!table.plays[other] || table.level[other] != table.level[player]) return name;
  return name + " " + std::to_string(player);
}

std::string run_title(const computer_choice_table& table) {
  const std::string name(product_name);
  return table.plays[1] && table.plays[2] ? name + " (demonstration, not recorded)" : name;
}

std::string level_text(computer_level level) {
  switch (level) {
    case computer_level::easy: return "easy";
    case computer_level::sharp: return "sharp";
    default: return "fair";
  }
}

bool choose_computer_players(computer_choice_table& table, const std::string& text) {
  if (text != "1" && text != "2" && text != "both") return false;
  // A side is on unless the text names the other one alone: "2" gives false and true, "both" gives
  // true twice.
  table.plays[1] = text != "2";
  table.plays[2] = text != "1";
  return true;
}

bool choose_computer_level(computer_choice_table& table, const std::string& text) {
  // Matching against level_text keeps the accepted words and the displayed ones the same.
  for (computer_level level : {computer_level::easy, computer_level::fair, computer_level::sharp}) {
    if (text == level_text(level)) {
      table.level[1] = table.level[2] = level;
      return true;
    }
  }
  return false;
}

bool choose_computer_players(const std::string& text) { return choose_computer_players(computer_choice, text); }

bool choose_computer_level(const std::string& text) { return choose_computer_level(computer_choice, text); }
