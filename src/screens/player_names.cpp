#include "screens/player_names.h"

#include <string>

#include "console/boxes.h"
#include "console/keys.h"
#include "console/line_editor.h"
#include "console/program_end.h"
#include "console/text_output.h"
#include "console/yes_no.h"
#include "core/computer_choice.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "core/numbers.h"
#include "platform/cp437_glyphs.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/journal.h"
#include "records/history_file.h"
#include "records/scoresheet.h"

namespace {

struct name_entry {
  int box_column;
  const char* label;
};
const name_entry name_entries[3] = {{0, ""}, {13, "Player One"}, {53, "Player Two"}};

void draw_names_screen() {
  fill_background(colour::light_magenta, colour::black, colour::magenta);
  draw_shadow_box(3, 31, 6, 48, colour::cyan, colour::blue);
  print_at(4, 36, colour::yellow, colour::blue, product_name);
  print_at(5, 33, colour::brown, colour::blue, "Players' Names");
  draw_shadow_box(9, 19, 11, 60, colour::brown, colour::black);
  print_at(10, 21, colour::light_red, colour::black, "Type the names below and press ");
  set_colors(colour::blue, colour::cyan);
  print_text(" Enter ");
  draw_shadow_box(21, 50, 23, 78, colour::red, colour::black);
  print_at(22, 52, colour::blue, colour::cyan, " Esc ");
  set_colors(colour::brown, colour::black);
  print_text(" to quit the program");
}

constexpr int name_width = 10;

// The computer's field holds the name of its level, as if typed.
void fill_computer_name(int player, int column) {
  const std::string name = computer_side_name(computer_choice, player);
  print_at(17, column, colour::black, colour::cyan, name + std::string(name_width - name.size(), ' '));
  game.player_name[player] = name;
}

// Asks until a name with something besides blanks is given; Esc ends the program.
void enter_name(int player) {
  const name_entry& entry = name_entries[player];
  const int c = entry.box_column;
  draw_shadow_box(14, c, 18, c + 13, colour::blue, colour::black);
  locate(16, c);
  print_text(glyph::double_vertical_right + std::string(12, glyph::double_horizontal) + glyph::double_vertical_left);
  print_at(15, c + 2, colour::brown, colour::black, entry.label);
  if (computer_plays(player)) {
    fill_computer_name(player, c + 2);
    return;
  }
  std::string name;
  const waiting_for whose(game_wait::nothing, 0, player);
  while (name.empty()) {
    const edited_line entry = edit_line(17, c + 2, name_width, colour::black, colour::cyan);
    if (entry.exit_key == key::escape) shut_down();
    name = trim_blanks(entry.text);
  }
  game.player_name[player] = name;
}

// Repaints the rows above and below the scoresheet's frame, where parts of
// the instruction, question and Esc boxes would otherwise stay visible.
void clear_around_scoresheet() {
  set_colors(colour::light_magenta, colour::black);
  locate(9, 1);
  for (int row = 9; row <= 10; ++row) print_text(shade_line);
  locate(21, 1);
  for (int row = 21; row <= 24; ++row) print_text(shade_line);
}

void offer_scoresheet() {
  draw_shadow_box(10, 17, 12, 62, colour::dark_grey, colour::black);
  print_at(11, 19, colour::light_red, colour::black, "Would you like to see the scoresheet?  ");
  set_colors(colour::yellow);
  print_text("y/n");
  // The mouse is not set up yet: only keys answer, and Esc still ends the program.
  yes_no_question question;
  question.escape_ends_program = true;
  if (!ask_yes_no(question)) return;
  clear_around_scoresheet();
  show_scoresheet();
}

}  // namespace

void enter_player_names() {
  draw_names_screen();
  enter_name(1);
  enter_name(2);

  open_history();
  if (game.history_count > 0) {
    // Only a machine with records asks: its keys here are its own.
    journal_local(true);
    offer_scoresheet();
    journal_local(false);
    close_history();
  } else {
    // Opening created the file; an empty history is not worth keeping. A file
    // that could not be opened at all is not ours to remove.
    discard_empty_history();
  }
}
