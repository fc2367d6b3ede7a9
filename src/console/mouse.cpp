#include "console/mouse.h"

#include <cstdint>

#include "core/game_state.h"
#include "platform/devices.h"
#include "platform/display.h"

namespace {

constexpr int mouse_interrupt = 51;
constexpr int pixels_per_column = 8;

constexpr int fn_reset = 0;
constexpr int fn_show = 1;
constexpr int fn_hide = 2;
constexpr int fn_read = 3;
constexpr int fn_move = 4;
constexpr int fn_horizontal_range = 7;
constexpr int fn_vertical_range = 8;

int as_int16(int value) { return static_cast<std::int16_t>(value); }

// The pointer is read in pixels of the battle's graphics mode.
int battle_row_height() { return text_row_height(game.video_mode); }

}  // namespace

void mouse_init() {
  // Calling through an empty vector would jump into nowhere: the driver is
  // asked only when both halves of its address are set.
  const std::uint32_t vector = vector_of(mouse_interrupt);
  const std::uint32_t segment = vector >> 16;
  const std::uint32_t offset = vector & 0xFFFFu;
  if (segment != 0 && offset != 0) {
    game.mouse_present = as_int16(mouse_call(fn_reset).ax);
  } else {
    game.mouse_present = 0;
  }
}

void mouse_show() {
  if (game.mouse_present) mouse_call(fn_show);
}

void mouse_hide() {
  if (game.mouse_present) mouse_call(fn_hide);
}

void mouse_read() {
  if (!game.mouse_present) return;
  const mouse_registers result = mouse_call(fn_read);
  const int height = battle_row_height();
  game.mouse_buttons = as_int16(result.bx);
  game.mouse_row = (result.dx + height) / height;
  game.mouse_column = (result.cx + pixels_per_column) / pixels_per_column;
}

void mouse_move_to(int row, int column) {
  if (!game.mouse_present) return;
  // The last pixel column of the cell and four rows above its bottom: the
  // pointer's tip sits inside the cell whatever the cell height.
  mouse_call(fn_move, 0, column * pixels_per_column - 1, row * battle_row_height() - 4);
}

void mouse_confine(int top_row, int left_column, int bottom_row, int right_column) {
  if (!game.mouse_present) return;
  const int height = battle_row_height();
  mouse_call(fn_vertical_range, 0, (top_row - 1) * height, bottom_row * height - 4);
  mouse_call(fn_horizontal_range, 0, (left_column - 1) * pixels_per_column,
             right_column * pixels_per_column - 1);
}
