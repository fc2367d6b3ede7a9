// Text output: cells, colours and the cursor, in text mode and as the
// character grid of the graphics modes.
#include <algorithm>

#include "platform/display.h"
#include "platform/display_state.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

// Rows and columns count from 1, and nothing is checked here: callers must pass a position inside
// the grid.
text_cell& cell(int row, int column) {
  return video.cells[static_cast<std::size_t>(row - 1) * screen_columns + static_cast<std::size_t>(column - 1)];
}

int writing_attribute() {
  // In the graphics modes the cell behind a glyph is always attribute 0.
  if (video.mode == 0) return video.foreground + 16 * video.background;
  return video.foreground;
}

// Marks the cell's pixels, inclusive: in text mode row 2, column 3 is (16, 16)-(23, 31).
void mark_cell(int row, int column) {
  const int height = video.mode == 0 ? 16 : video.cell_height;
  mark_changed((column - 1) * 8, (row - 1) * height, column * 8 - 1, row * height - 1);
}

// Clear bits are written as 0, so the glyph replaces whatever was drawn in its cell. The viewport
// is not consulted.
void draw_glyph(int row, int column, int character, int color) {
  const int x0 = (column - 1) * 8;
  const int y0 = (row - 1) * video.cell_height;
  mark_cell(row, column);
  for (int line = 0; line < video.cell_height; ++line) {
    const std::uint8_t bits = video.cell_height == 14 ? font_8x14[character][line] : font_8x16[character][line];
    std::uint8_t* out = &video.pixels[static_cast<std::size_t>(y0 + line) * frame_storage_width + x0];
    for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80 >> bit)) ? static_cast<std::uint8_t>(color) : 0;
  }
}

// The cell is recorded in the graphics modes too, since char_at and the cursor's colour read it
// there. The version is left to print_text, which raises it once for a whole string.
void put_character(int character) {
  text_cell& target = cell(video.cursor_row, video.cursor_column);
  target.character = static_cast<std::uint8_t>(character);
  target.attribute = static_cast<std::uint8_t>(writing_attribute());
  if (video.mode != 0) {
    draw_glyph(video.cursor_row, video.cursor_column, character, video.foreground);
  } else {
    mark_cell(video.cursor_row, video.cursor_column);
  }
  // The last cell of the screen never scrolls: the cursor stays on it.
  if (video.cursor_column < screen_columns) {
    ++video.cursor_column;
  } else if (video.cursor_row < video.rows) {
    ++video.cursor_row;
    video.cursor_column = 1;
  }
  // The cell just written is marked already; this marks the one the cursor moved to.
  mark_cursor_cell();
}

}  // namespace

void mark_cursor_cell() { mark_cell(video.cursor_row, video.cursor_column); }

// Covers all max_text_rows rows, not just those in use. Graphics modes get no mark because their
// picture comes from the framebuffer, not the cells.
void clear_all_cells(int attribute) {
  for (text_cell& each : video.cells) each = text_cell{32, static_cast<std::uint8_t>(attribute)};
  if (video.mode == 0) mark_all_changed();
}

void set_text_mode() {
  reset_adapter(0);
}

// An argument equal to `keep` leaves that setting alone. In the graphics modes the background is
// palette entry 0, so changing it recolours every pixel of attribute 0 already drawn. The border
// comes after it on purpose of order: border 0 then picks up the new entry.
void set_colors(int fg, int bg, int border) {
  if (fg != keep) video.foreground = fg & 15;
  if (bg != keep) {
    if (video.mode == 0) {
      video.background = bg & 7;
    } else if (video.palette[0] != (bg & 63)) {
      video.palette[0] = bg & 63;
      mark_all_changed();
      picture_changed();
      host_flash();
    }
  }
  if (border != keep) {
    const int value = video.palette[border & 15];
    if (value != video.border_value) {
      video.border_value = value;
      mark_all_changed();
      picture_changed();
    }
  }
}

// Text mode clears the whole grid in the current colours; the graphics modes wipe only the
// viewport to attribute 0.
void clear_screen() {
  if (video.mode == 0) {
    clear_all_cells(writing_attribute());
  } else {
    for (int y = video.view_y1; y <= video.view_y2; ++y) {
      std::fill_n(&video.pixels[static_cast<std::size_t>(y) * frame_storage_width + video.view_x1],
                  video.view_x2 - video.view_x1 + 1, std::uint8_t{0});
    }
    mark_changed(video.view_x1, video.view_y1, video.view_x2, video.view_y2);
    // A cell that had any of its pixels wiped no longer shows its character.
    for (int row = 1; row <= video.rows; ++row) {
      const int top = (row - 1) * video.cell_height;
      const int bottom = top + video.cell_height - 1;
      if (bottom < video.view_y1 || top > video.view_y2) continue;
      for (int column = 1; column <= screen_columns; ++column) {
        const int left = (column - 1) * 8;
        // One shared pixel column is enough: with view_x1 = 15, column 2 (8 to 15) is still
        // emptied.
        if (left + 7 < video.view_x1 || left > video.view_x2) continue;
        cell(row, column) = text_cell{32, static_cast<std::uint8_t>(writing_attribute())};
      }
    }
  }
  // The old cursor cell may lie outside the wiped viewport, so it is marked before the move and
  // the new one after it.
  mark_cursor_cell();
  video.cursor_row = 1;
  video.cursor_column = 1;
  mark_cursor_cell();
  picture_changed();
}

// Both the cell left and the cell reached are marked, otherwise the old cursor would stay on the
// picture.
void locate(int row, int column) {
  mark_cursor_cell();
  // Out-of-range positions are held to the screen so that no write can
  // fall outside the cell grid.
  if (row != keep) video.cursor_row = std::clamp(row, 1, video.rows);
  if (column != keep) video.cursor_column = std::clamp(column, 1, screen_columns);
  mark_cursor_cell();
  picture_changed();
}

void set_cursor(bool visible) {
  video.cursor_visible = visible;
  mark_cursor_cell();
  picture_changed();
}

void set_cursor_shape(int start_line, int stop_line) {
  video.cursor_start = start_line & 7;
  video.cursor_stop = stop_line & 7;
  mark_cursor_cell();
  picture_changed();
}

void print_text(const std::string& text) {
  if (text.empty()) return;
  // Through unsigned char, as codes above 127 could otherwise turn into negative font indexes.
  for (char each : text) put_character(static_cast<unsigned char>(each));
  picture_changed();
}

// On the last row nothing scrolls: the cursor just returns to column 1 of that row.
void new_line() {
  mark_cursor_cell();
  if (video.cursor_row < video.rows) ++video.cursor_row;
  video.cursor_column = 1;
  mark_cursor_cell();
  picture_changed();
}

void print_spaces(int n) {
  if (n > 0) print_text(std::string(static_cast<std::size_t>(n), ' '));
}

// Moves by printing spaces, which overwrite what they pass. From column 20 to 10 it takes a new
// line and prints 9 spaces; on the last row these land at the start of the same row.
void tab_to(int column) {
  column = std::clamp(column, 1, screen_columns);
  // A column already passed is reached on the next row.
  if (column < video.cursor_column) new_line();
  print_spaces(column - video.cursor_column);
}

// 0 stands for a position off the screen.
int char_at(int row, int column) {
  if (row < 1 || row > video.rows || column < 1 || column > screen_columns) return 0;
  return cell(row, column).character;
}

int text_rows() { return video.rows; }

int cell_character(int row, int column) { return char_at(row, column); }

int cell_attribute(int row, int column) {
  if (row < 1 || row > video.rows || column < 1 || column > screen_columns) return 0;
  return cell(row, column).attribute;
}
