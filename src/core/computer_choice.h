// Which players the computer plays, and how well, as the host's command line
// chose them. Kept apart from the game state: start-up resets that, while
// the choice holds for the whole run. Nobody is the computer by default.
#pragma once

#include <array>
#include <string>

enum class computer_level { easy, fair, sharp };

struct computer_choice_table {
  std::array<bool, 3> plays{};  // indexed 1..2
  std::array<computer_level, 3> level{computer_level::fair, computer_level::fair, computer_level::fair};
};

extern computer_choice_table computer_choice;

bool computer_plays(int player);
// The computer plays both sides: nobody is there to answer the questions.
bool demonstration_running();

// The name the computer goes by at a level ("Computer" at fair), and the
// level as the command line writes it.
std::string computer_name(computer_level level);
std::string level_text(computer_level level);
// The name of a side the computer plays: its level's name, with the side's
// number when the other side is the computer at the same level, so that the
// two can be told apart ("Marksman 1" and "Marksman 2").
std::string computer_side_name(const computer_choice_table& table, int player);

// The title a host gives its window: the product's name, and in a
// demonstration that its sets are not recorded (no other screen says so).
std::string run_title(const computer_choice_table& table);

// The command-line values: "1", "2" or "both" for --computer, "easy", "fair"
// or "sharp" for --level. They return false and change nothing for any other
// text. Without a table they change the run's own choice.
bool choose_computer_players(computer_choice_table& table, const std::string& text);
bool choose_computer_level(computer_choice_table& table, const std::string& text);
bool choose_computer_players(const std::string& text);
bool choose_computer_level(const std::string& text);
