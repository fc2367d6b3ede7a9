#include "console/line_editor.h"

#include <algorithm>
#include <string>

#include "console/events.h"
#include "console/keys.h"
#include "console/sound_cues.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

// One editing run: the cursor index counts from 1 like the field's cells.
struct edit_session {
  int row;
  int column;
  int width;
  int cursor;
  bool insert_mode;
};

std::string next_key() {
  for (;;) {
    std::string key = read_key();
    if (!key.empty()) return key;
  }
}

void act_on_extended_key(edit_session& edit, int scan_code) {
  std::string& text = game.edit_text;
  const int length = static_cast<int>(text.size());
  switch (scan_code) {
    case key::right:
      if (edit.cursor <= length && edit.cursor < edit.width) {
        ++edit.cursor;
      } else {
        play_beep_cue();
      }
      break;
    case key::left:
      if (edit.cursor > 1) {
        --edit.cursor;
      } else {
        play_beep_cue();
      }
      break;
    case key::home:
      if (edit.cursor > 1) {
        edit.cursor = 1;
      } else {
        play_beep_cue();
      }
      break;
    case key::end: {
      // A full field has no cell after the text: End stops on the last one.
      const int end_position = length < edit.width ? length + 1 : length;
      if (length > 0 && edit.cursor < end_position) {
        edit.cursor = end_position;
      } else {
        play_beep_cue();
      }
      break;
    }
    case key::insert:
      edit.insert_mode = !edit.insert_mode;
      if (edit.insert_mode) {
        set_cursor_shape(4, 7);
      } else {
        set_cursor_shape(6, 7);
      }
      break;
    case key::del:
      if (edit.cursor <= length) text.erase(edit.cursor - 1, 1);
      break;
    default:
      break;
  }
}

void type_character(edit_session& edit, char ch) {
  std::string& text = game.edit_text;
  const int length = static_cast<int>(text.size());
  if (edit.cursor == length + 1) {
    text.push_back(ch);
  } else if (edit.cursor == edit.width) {
    // The field is full and the cursor cannot move on: the last character
    // is still replaced, and the tone tells that the field ends here.
    text[edit.width - 1] = ch;
    play_beep_cue();
  } else if (!edit.insert_mode) {
    text[edit.cursor - 1] = ch;
  } else {
    text.insert(text.begin() + (edit.cursor - 1), ch);
    if (static_cast<int>(text.size()) > edit.width) text.resize(edit.width);
  }
  if (edit.cursor < edit.width) ++edit.cursor;
}

void act_on_ordinary_key(edit_session& edit, int code) {
  std::string& text = game.edit_text;
  const int length = static_cast<int>(text.size());
  if (code == key::backspace) {
    if (length > 0 && edit.cursor > 1) {
      text.erase(edit.cursor - 2, 1);
      --edit.cursor;
    } else {
      play_beep_cue();
    }
  } else if (code >= 32 && code <= 126) {
    type_character(edit, static_cast<char>(code));
  } else if (code == key::enter || code == key::escape) {
    game.edit_exit_key = code;
  }
}

void redraw_field(const edit_session& edit) {
  set_cursor(false);
  locate(edit.row, edit.column);
  const int length = static_cast<int>(game.edit_text.size());
  print_text(game.edit_text + std::string(std::max(0, edit.width - length), ' '));
  locate(edit.row, edit.column + edit.cursor - 1);
  set_cursor(true);
}

}  // namespace

edited_line edit_line(int row, int column, int width, int fg, int bg) {
  // Whose line it is, when the screen that asks has said (a player's name).
  const waiting_for field(game_wait::text_field, width, waiting_now.player);
  game.edit_text.clear();
  edit_session edit{row, column, width, 1, false};

  locate(row, column);
  set_colors(fg, bg);
  print_text(std::string(std::max(0, width), ' '));
  // The shape is left as it is: overwrite mode shows whatever cursor the
  // screen already has, which is the underline unless Ins changed it.
  locate(row, column);
  set_cursor(true);
  flush_keyboard();

  for (;;) {
    const std::string key = next_key();
    bool finished = false;
    if (key.size() >= 2) {
      act_on_extended_key(edit, static_cast<unsigned char>(key[1]));
    } else {
      const int code = static_cast<unsigned char>(key[0]);
      act_on_ordinary_key(edit, code);
      finished = code == key::enter || code == key::escape;
    }
    redraw_field(edit);
    if (finished) break;
  }

  set_cursor(false);
  set_cursor_shape(6, 7);
  return {game.edit_text, game.edit_exit_key};
}
