#include "screens/player_names.h"

#include <string>

#include "console/boxes.h"
#include "console/events.h"
#include "console/line_editor.h"
#include "console/program_end.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "records/history_file.h"
#include "records/scoresheet.h"

namespace {

struct name_entry {
  int box_column;
  const char* label;
};
const name_entry name_entries[3] = {{0, ""}, {13, "Player One"}, {53, "Player Two"}};

void write_at(int row, int column, int fg, int bg, const std::string& text) {
  locate(row, column);
  set_colors(fg, bg);
  print_text(text);
}

void draw_names_screen() {
  fill_background(13, 0, 5);
  draw_shadow_box(3, 31, 6, 48, 3, 1);
  write_at(4, 36, 14, 1, game.product_name);
  write_at(5, 33, 6, 1, "Players' Names");
  draw_shadow_box(9, 19, 11, 60, 6, 0);
  write_at(10, 21, 12, 0, "Type the names below and press ");
  set_colors(1, 3);
  print_text(" Enter ");
  draw_shadow_box(21, 50, 23, 78, 4, 0);
  write_at(22, 52, 1, 3, " Esc ");
  set_colors(6, 0);
  print_text(" to quit the program");
}

// Asks until a name with something besides blanks is given; Esc ends the program.
void enter_name(int player) {
  const name_entry& entry = name_entries[player];
  const int c = entry.box_column;
  draw_shadow_box(14, c, 18, c + 13, 1, 0);
  locate(16, c);
  print_text(static_cast<char>(204) + std::string(12, static_cast<char>(205)) + static_cast<char>(185));
  write_at(15, c + 2, 6, 0, entry.label);
  std::string name;
  while (name.empty()) {
    edit_line(17, c + 2, 10, 0, 3);
    if (game.edit_exit_key == 27) shut_down();
    name = trim_blanks(game.edit_text);
  }
  game.player_name[player] = name;
}

// Repaints the rows above and below the scoresheet's frame, where parts of
// the instruction, question and Esc boxes would otherwise stay visible.
void clear_around_scoresheet() {
  set_colors(13, 0);
  locate(9, 1);
  for (int row = 9; row <= 10; ++row) print_text(game.shade_line);
  locate(21, 1);
  for (int row = 21; row <= 24; ++row) print_text(game.shade_line);
}

void offer_scoresheet() {
  draw_shadow_box(10, 17, 12, 62, 8, 0);
  write_at(11, 19, 12, 0, "Would you like to see the scoresheet?  ");
  set_colors(14);
  print_text("y/n");
  for (;;) {
    wait_event();
    if (game.key_text == "y") {
      clear_around_scoresheet();
      show_scoresheet();
      return;
    }
    if (game.key_text == "n") return;
    if (game.key_code == 27) shut_down();
  }
}

}  // namespace

void enter_player_names() {
  draw_names_screen();
  enter_name(1);
  enter_name(2);

  open_history();
  bool opened = game.history_file != 0;
  if (game.history_count > 0) {
    offer_scoresheet();
    close_history();
  } else {
    close_history();
    // Opening created the file; an empty history is not worth keeping. A file
    // that could not be opened at all is not ours to remove.
    if (opened) delete_file(game.history_file_name);
  }
}
