/*
 * Drives the line editor with scripted keys and checks the text, the exit key, the tones, the
 * cells on screen and the cursor it leaves behind. Each edit queues its keys first and then runs
 * the editor over one fixed field, so a key list has to end with Enter or Esc. The results come
 * back through the shared game state and the screen.
 */
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "console/line_editor.h"
#include "console_fixture.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

// The players' name field: row 17, column 15, ten cells, black on cyan.
constexpr int field_row = 17;
constexpr int field_column = 15;
constexpr int field_width = 10;
constexpr double beep_hz = 400;

class line_editor : public console_test {
 protected:
  void SetUp() override { fresh_editor(); }

  // The table test calls this for each row as well, because SetUp runs once per test and a row
  // counts its tones from zero.
  static void fresh_editor() {
    fresh_machine();
    game.sound_on = true;
  }

  static void edit(const std::vector<std::string>& keys) {
    script(keys);
    edit_line(field_row, field_column, field_width, 0, 3);
  }

  static std::string field_on_screen() {
    std::string shown;
    for (int column = field_column; column < field_column + field_width; ++column)
      shown.push_back(static_cast<char>(cell_character(field_row, column)));
    return shown;
  }

  // The field's cell (from 1) the cursor was left on: the next write lands there.
  static int cursor_cell() {
    // Character 1 can serve as the marker because the editor ignores control keys, so the text
    // can't contain it. The marker overwrites a cell, so read the field before asking for the
    // cursor.
    print_text("\x01");
    for (int column = field_column; column < field_column + field_width; ++column)
      if (cell_character(field_row, column) == 1) return column - field_column + 1;
    // The marker landed outside the field. Cells count from 1, so 0 matches no expected cell.
    return 0;
  }
};

struct edit_case {
  const char* what;
  std::vector<std::string> keys;  // Enter is added at the end
  std::string text;
  // Three typed letters leave the cursor on cell 4, but ten leave it on cell 10, as it can't go
  // past the field.
  int cell;
  int beeps;
};

TEST_F(line_editor, keys_edit_the_text_and_move_the_cursor) {
  const std::vector<edit_case> cases = {
      {"ten characters fill the field", {"type abcdefghij"}, "abcdefghij", 10, 0},
      {"an eleventh replaces the tenth", {"type abcdefghijk"}, "abcdefghik", 10, 1},
      {"insert into a full field drops the last",
       {"type abcdefghij", "key Home", "key Right", "key Right", "key Right", "key Right", "key Ins", "key X"},
       "abcdXefghi", 6, 0},
      {"insert inside a short text", {"type abcd", "key Home", "key Ins", "key X"}, "Xabcd", 2, 0},
      {"overwrite inside the text", {"type abcd", "key Home", "key X"}, "Xbcd", 2, 0},
      {"Ins twice is overwrite again", {"type abc", "key Home", "key Ins", "key Ins", "key X"}, "Xbc", 2, 0},
      {"Del after the text is silent", {"type abc", "key Del"}, "abc", 4, 0},
      {"Del removes under the cursor", {"type abcd", "key Home", "key Right", "key Del"}, "acd", 2, 0},
      {"Backspace on the first cell", {"type abc", "key Home", "key Backspace"}, "abc", 1, 1},
      {"Backspace in an empty field", {"key Backspace"}, "", 1, 1},
      {"Backspace removes before the cursor", {"type abcd", "key Left", "key Backspace"}, "abd", 3, 0},
      {"Backspace on the last cell of a full field", {"type abcdefghij", "key Backspace"}, "abcdefghj", 9, 0},
      {"End goes after the text, then refuses", {"type abc", "key Left", "key End", "key End"}, "abc", 4, 1},
      {"End in a full field stops on the last cell",
       {"type abcdefghij", "key Home", "key End", "key End"}, "abcdefghij", 10, 1},
      {"every movement refuses in an empty field",
       {"key Right", "key Left", "key Home", "key End"}, "", 1, 4},
      {"Right stops after the text", {"type abc", "key Home", "key Right", "key Right", "key Right", "key Right"},
       "abc", 4, 1},
      {"Right stops on the last cell", {"type abcdefghij", "key Right"}, "abcdefghij", 10, 1},
      {"Left and Home move back", {"type abcd", "key Left", "key Left", "key Home", "key Left"}, "abcd", 1, 1},
      {"blanks at both ends stay", {"type  a b "}, " a b ", 6, 0},
      {"letters keep their case", {"type MiXeD"}, "MiXeD", 6, 0},
      {"accented letters and controls are ignored",
       {"type ab", "key #132", "key #142", "key Tab", "key #1", "key #127"}, "ab", 3, 0},
      {"other extended keys do nothing", {"type ab", "key F1", "key Up", "key PgDn", "key 0#13", "key 0#27"},
       "ab", 3, 0},
  };
  for (const edit_case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_editor();
    std::vector<std::string> keys = c.keys;
    keys.push_back("key Enter");
    edit(keys);
    EXPECT_EQ(game.edit_text, c.text);
    EXPECT_EQ(game.edit_exit_key, 13);
    EXPECT_EQ(tones_at(beep_hz), c.beeps);
    // Together with the count above this proves that no tone of another frequency sounded.
    EXPECT_EQ(headless_tones().size(), static_cast<size_t>(c.beeps));
    // The padding checks that removed characters were blanked on screen. A text in the table must
    // not exceed ten characters, or the unsigned difference would wrap to a huge count.
    EXPECT_EQ(field_on_screen(), c.text + std::string(field_width - c.text.size(), ' '));
    EXPECT_EQ(cursor_cell(), c.cell);
  }
}

TEST_F(line_editor, field_is_drawn_in_its_colours_and_left_as_current) {
  // Columns 15 to 25 are filled first, so the test can see the editor blank its own ten cells and
  // leave column 25 alone.
  locate(field_row, field_column);
  print_text("###########");  // one more than the field
  edit({"type Ann", "key Enter"});
  EXPECT_EQ(field_on_screen(), "Ann       ");
  // An attribute is the foreground plus 16 times the background, so black on cyan gives 48.
  for (int column = field_column; column < field_column + field_width; ++column)
    EXPECT_EQ(cell_attribute(field_row, column), 0 + 16 * 3) << column;
  EXPECT_EQ(cell_character(field_row, field_column + field_width), '#');
  locate(1, 1);
  print_text("x");
  EXPECT_EQ(cell_attribute(1, 1), 0 + 16 * 3);
}

TEST_F(line_editor, esc_ends_with_the_text_typed_so_far) {
  edit({"type ab c", "key Esc"});
  EXPECT_EQ(game.edit_exit_key, 27);
  EXPECT_EQ(game.edit_text, "ab c");
}

TEST_F(line_editor, keys_typed_before_the_field_appears_are_discarded) {
  // These go straight into the keyboard buffer, ahead of the script. Had they survived, the edit
  // would have ended at once with the text "z".
  keyboard_push('z', 44);
  keyboard_push(13, 28);
  edit({"type ok", "key Enter"});
  EXPECT_EQ(game.edit_text, "ok");
}

TEST_F(line_editor, every_run_starts_empty_and_in_overwrite_mode) {
  // Leaves insert mode on and a text behind. If the mode carried over, Q typed at Home would give
  // "Qxyz" instead of "Qyz".
  edit({"type abc", "key Ins", "key Esc"});
  ASSERT_EQ(game.edit_text, "abc");
  edit({"type xyz", "key Home", "key Q", "key Enter"});
  EXPECT_EQ(game.edit_text, "Qyz");
  EXPECT_EQ(game.edit_exit_key, 13);
}

// Where the text cursor shows and which pixel rows of its 16-row cell it
// covers, found by comparing the picture in both blink phases.
struct cursor_picture {
  int row = 0, column = 0;
  // Both stay at -1 when the two pictures are equal, which is how a hidden cursor is recognised.
  int first_line = -1, last_line = -1;
};

cursor_picture shown_cursor() {
  std::vector<std::uint32_t> lit, dark;
  render_frame(lit, true);
  render_frame(dark, false);
  cursor_picture cursor;
  const int width = frame_width();
  for (std::size_t i = 0; i < lit.size() && i < dark.size(); ++i) {
    if (lit[i] == dark[i]) continue;
    const int y = static_cast<int>(i) / width;
    const int x = static_cast<int>(i) % width;
    cursor.row = y / 16 + 1;
    cursor.column = x / 8 + 1;
    if (cursor.first_line < 0) cursor.first_line = y % 16;
    cursor.last_line = y % 16;
  }
  return cursor;
}

TEST_F(line_editor, ends_with_the_cursor_hidden_and_an_underline_again) {
  // Left takes the cursor from cell 4 to cell 3, hence field_column + 2 below. Insert mode is
  // still on when Enter arrives, so the underline has to be restored on the way out.
  edit({"type abc", "key Ins", "key Left", "key Enter"});
  EXPECT_EQ(shown_cursor().first_line, -1);  // hidden
  set_cursor(true);
  const cursor_picture cursor = shown_cursor();
  EXPECT_EQ(cursor.row, field_row);
  EXPECT_EQ(cursor.column, field_column + 2);
  EXPECT_EQ(cursor.first_line, 12);  // scan lines 6..7 of eight
  EXPECT_EQ(cursor.last_line, 15);
}

TEST_F(line_editor, no_tone_while_sound_is_off) {
  game.sound_on = false;
  // With sound on, both Left in the empty field and the eleventh letter would beep. The editing
  // itself must come out the same without it.
  edit({"key Left", "type abcdefghijk", "key Enter"});
  EXPECT_EQ(game.edit_text, "abcdefghik");
  EXPECT_TRUE(headless_tones().empty());
}

}  // namespace
