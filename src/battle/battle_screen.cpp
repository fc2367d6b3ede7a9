/*
 * Draws the fixed parts of the battle screen in one pass: mode, palette and viewport first, then
 * the labels and values of the text panel above the field. What it shows comes from the shared
 * game state. Many pieces print where the one before ended, so the order of the calls decides
 * where they land.
 */
#include "battle/battle_screen.h"

#include <array>
#include <string>

#include "console/text_output.h"
#include "core/game_state.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"

namespace {

// -1 keeps the attribute's standard colour. Attribute 10 is the ground,
// 3 the moon, 8 the viewport frame.
constexpr std::array<int, 16> ega_palette = {-1, 16, -1, -1, -1, -1, -1, 33, -1, -1, 16, -1, -1, -1, -1, 12};
constexpr std::array<int, 16> vga_palette = {-1, 16, -1, 43, -1, -1, -1, 33, 40, -1, 24, -1, -1, -1, -1, 52};

// The row 5 key help is one run of text; only the colour changes between pieces.
void print_on(int color, const std::string& text) {
  set_colors(color);
  print_text(text);
}

}  // namespace

// Multiplying before dividing keeps the fraction until the end: speed 1 gives column 21, 50 gives
// 40 and 99 gives 59, the two ends of the 39-cell bar.
int speed_knob_column(int speed) { return 21 + 38 * speed / 99; }

void setup_battle_screen() {
  set_graphics_mode(game.video_mode);

  const bool ega = game.video_mode == 9;
  // The panel's five text rows are 14 pixels high in mode 9 and 16 in mode 12, so they end at 70
  // or 80 and the viewport starts just below.
  const int viewport_top = ega ? 71 : 81;
  const int viewport_bottom = ega ? 348 : 478;
  game.moon_shadow_step = ega ? 4.0f : 4.5f;

  set_palette(ega ? ega_palette : vga_palette);
  set_viewport(10, viewport_top, 630, viewport_bottom, 0, 8);
  set_world(0, 0, 1000, 1000);

  for (int column : {3, 66}) {
    print_at(1, column, colour::brown, "   Angle:");
    print_at(2, column, colour::brown, "   Speed:");
    print_at(3, column, colour::brown, "Men Left:");
  }
  print_at(1, 38, colour::brown, "Wind");
  print_at(2, 39, colour::brown, "mph");

  locate(5, 3);
  print_on(colour::brown, "Set    Round      ");
  print_on(colour::red, std::string{glyph::arrow_up, glyph::arrow_down, glyph::arrow_right, glyph::arrow_left});
  print_on(colour::brown, " Adjust angle & speed    ");
  print_on(colour::cyan, "<F2>");
  print_on(colour::brown, " Reset scene   ");
  print_on(colour::red, "<Esc>");
  print_on(colour::brown, " Quit");

  print_at(4, 63, colour::brown, "Mouse ");
  if (game.mouse_present == -1) {
    print_on(colour::light_blue, "is  Active");
  } else {
    print_on(colour::dark_grey, "not active");
  }

  print_at(4, 3, colour::brown, "Game Speed: ");
  set_colors(colour::light_blue);
  print_using("(##) -", {game.game_speed});
  print_text(std::string(39, glyph::light_shade));
  print_text("+");
  // The knob replaces one cell of the bar, so it has to be printed after it.
  locate(4, speed_knob_column(game.game_speed));
  print_text(std::string(1, glyph::dark_shade));

  const std::string& left_name = game.player_name[1];
  const std::string& right_name = game.player_name[2];
  // Centres the name on column 24: five letters start at 22 and end at 26. The cast keeps the
  // subtraction signed.
  print_at(1, 24 - static_cast<int>(left_name.size()) / 2, colour::red, left_name);
  print_at(1, 56 - static_cast<int>(right_name.size()) / 2, colour::magenta, right_name);

  if (game.mouse_present != 0) print_at(3, 33, colour::green, "[Shoot Weapon]");
}
