#include "records/scoresheet.h"

#include <algorithm>
#include <string>
#include <vector>

#include "console/boxes.h"
#include "console/events.h"
#include "console/keys.h"
#include "console/letter_case.h"
#include "console/line_editor.h"
#include "console/mouse.h"
#include "console/sound_cues.h"
#include "console/text_output.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "core/numbers.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"
#include "records/history_file.h"

namespace {

constexpr int first_table_row = 13;
constexpr int table_rows = 9;
constexpr int page_step = 8;  // the last row of a page becomes the first of the next

void clear_help_line() {
  locate(23, 15);
  set_colors(colour::brown, colour::black);
  print_spaces(51);
  locate(23, 15);
}

void draw_separator(int row) {
  locate(row, 13);
  set_colors(colour::blue, colour::black);
  print_text(glyph::double_vertical_single_right + std::string(53, glyph::single_horizontal) +
             glyph::double_vertical_single_left);
}

void draw_frame() {
  if (game.rankings_shown) {
    // Over the statistics heading "Game Statistics" this changes only its
    // last word. The whole heading is written, for a set stopped with Esc in
    // its tenth round leaves no statistics box under it.
    print_at(8, 33, colour::yellow, colour::black, "Game Scoresheet");
  } else {
    locate(5, 32);
    set_colors(colour::brown, colour::blue);
    print_text("   Scoresheet   ");
  }
  draw_box(9, 13, 24, 67, colour::blue, colour::black);
  draw_separator(12);
  draw_separator(22);
  print_at(10, 17, colour::brown, colour::black, "Player");
  print_at(10, 40, colour::brown, colour::black, "Sets");
  print_at(10, 55, colour::brown, colour::black, "Rating");
  print_at(11, 15, colour::brown, colour::black, "Rank  Name");
  print_at(11, 35, colour::brown, colour::black, "Played  Won");
  print_at(11, 50, colour::brown, colour::black, "Average  Highest");
}

bool is_current_player(const std::string& name) {
  std::string stored = trim_trailing_blanks(name);
  return stored == upper_case(game.player_name[1]) || stored == upper_case(game.player_name[2]);
}

// Read from the file every time: a deletion may have replaced it.
void show_page() {
  history_record record;
  for (int row = 0; row < table_rows; ++row) {
    int rank = game.scoresheet_first_rank + row;
    locate(first_table_row + row, 15);
    if (rank <= game.history_count && read_history_record(rank, record)) {
      set_colors(is_current_player(record.name) ? colour::yellow : colour::cyan, colour::black);
      print_using("###   &    ####   ####     ####     ####", {rank, record.name, record.sets_played, record.sets_won,
                                                               record.rating_average, record.rating_highest});
    } else {
      set_colors(colour::cyan, colour::black);
      print_spaces(50);
    }
  }
}

// Clicks on the key-help line act as the key shown under the pointer;
// anywhere else on it scrolls down.
int key_of_click(int column) {
  if (column == 15) return key::up;
  if (column >= 28 && column <= 32) return key::del;
  if (column >= 52 && column <= 56) return key::f10;
  return key::down;
}

}  // namespace

void show_scoresheet_keys() {
  clear_help_line();
  if (game.history_count > 9) {
    set_colors(colour::red, colour::black);
    print_text(std::string{glyph::arrow_up, glyph::arrow_down});
    set_colors(colour::brown, colour::black);
    print_text(" Browse");
  }
  // The last two records can never be erased, so the offer is not shown.
  if (game.history_count > 2) {
    print_at(23, 28, colour::red, colour::black, "<Del>");
    set_colors(colour::brown, colour::black);
    print_text(" Erase Record");
  }
  print_at(23, 52, colour::red, colour::black, "<F10>");
  set_colors(colour::brown, colour::black);
  print_text(" Finished");
}

void show_scoresheet() {
  open_history();
  if (game.scoresheet_first_rank == 0) game.scoresheet_first_rank = 1;
  draw_frame();
  show_scoresheet_keys();
  // The pointer travels along the key-help line only; it reaches the
  // arrows at its start from 11 records on.
  int left_limit = game.history_count < 11 ? 28 : 15;
  mouse_confine(23, left_limit, 23, 56);
  mouse_move_to(23, 56);

  for (;;) {
    show_page();
    {
      const waiting_for paging(game_wait::scoresheet);
      wait_event();
    }
    int key = game.event_buttons != 0 ? key_of_click(game.event_column) : game.key_code;
    int count = game.history_count;
    int& first = game.scoresheet_first_rank;
    bool at_top = first == 1;
    bool at_bottom = first >= count - 8;
    switch (key) {
      case key::down:
      case key::space:
        if (at_bottom)
          play_beep_cue();
        else
          ++first;
        break;
      case key::up:
        if (at_top)
          play_beep_cue();
        else
          --first;
        break;
      case key::page_down:
        if (at_bottom)
          play_beep_cue();
        else
          first = std::max(std::min(first + page_step, count - 8), 1);
        break;
      case key::page_up:
        if (at_top)
          play_beep_cue();
        else
          first = std::max(first - page_step, 1);
        break;
      case key::home:
        if (at_top)
          play_beep_cue();
        else
          first = 1;
        break;
      case key::end:
        if (at_bottom)
          play_beep_cue();
        else
          first = std::max(count - 8, 1);
        break;
      case key::del:
        if (count > 2) {
          delete_player_record();
          show_scoresheet_keys();
        }
        break;
      case key::f10:
        close_history();
        return;
      default:
        break;
    }
  }
}

bool erase_first_named(std::vector<history_record>& records, const std::string& wanted) {
  auto named = [&wanted](const history_record& r) { return trim_trailing_blanks(r.name) == wanted; };
  auto found = std::find_if(records.begin(), records.end(), named);
  // An empty entry names nobody.
  if (wanted.empty() || found == records.end()) return false;
  records.erase(found);
  // Also drops a marked record left over from an interrupted erase of an
  // earlier version of the game.
  std::erase_if(records, [](const history_record& r) { return r.name == deletion_marker; });
  return true;
}

void delete_player_record() {
  clear_help_line();
  set_colors(colour::light_red, colour::black);
  print_text("Enter the name to delete: ");
  print_at(23, 55, colour::red, colour::black, "<Esc>");
  set_colors(colour::brown, colour::black);
  print_text(" Abort");

  edited_line entry;
  do {
    mouse_hide();
    entry = edit_line(23, 41, 10, colour::cyan, colour::black);
    mouse_show();
    if (entry.exit_key == key::escape) return;
  } while (entry.exit_key != key::enter);

  // Stored names are upper case; the marker is not, so no typed name finds it.
  std::string wanted = upper_case(trim_blanks(entry.text));
  std::vector<history_record> records;
  if (!begin_history_change(records, "erasing the record failed")) {
    open_history();
    return;
  }
  if (erase_first_named(records, wanted)) {
    commit_history_change(records, "erasing the record failed");
    open_history();
    return;
  }

  // Other copies of the game need not wait while the message is read.
  close_history();
  play_failure_cue();
  clear_help_line();
  set_colors(colour::light_red, colour::black);
  print_text("No such name on file!  ");
  set_colors(colour::brown, colour::black);
  print_text("Press any key...");
  wait_any_key();
  open_history();
}
