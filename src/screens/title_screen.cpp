#include "screens/title_screen.h"

#include <string>

#include "console/boxes.h"
#include "console/events.h"
#include "core/game_state.h"
#include "platform/display.h"

namespace {

void write_at(int row, int column, int fg, const std::string& text) {
  locate(row, column);
  set_colors(fg);
  print_text(text);
}

void draw_title_box() {
  draw_shadow_box(2, 2, 6, 21, 5, 3);
  write_at(3, 5, 14, game.product_name + "  ");
  set_colors(6);
  print_text(game.version_text);
  write_at(4, 4, 1, "Artillery Combat");
  write_at(5, 6, 0, game.date_line);
}

void draw_credits_box() {
  draw_shadow_box(9, 2, 14, 24, 3, 0);
  write_at(10, 4, 8, "Written by");
  write_at(11, 4, 11, game.author_name);
  write_at(12, 4, 11, game.author_address[0]);
  write_at(13, 4, 11, game.author_address[1] + "  " + game.author_address[2]);
}

// Each paragraph opens with a brown star; the rest of the text is magenta.
void write_paragraph_start(int row, const std::string& text) {
  write_at(row, 31, 6, "*");
  set_colors(5);
  print_text(text);
}

void draw_description_box() {
  draw_shadow_box(2, 29, 15, 77, 6, 0);
  write_at(3, 36, 11, "Fire artillery shells at each other");
  write_at(4, 35, 11, "under a moonlit star-filled night sky!");
  write_at(5, 31, 8, std::string(45, static_cast<char>(205)));
  write_paragraph_start(6, " Each time you shoot,  up to 15 of your men");
  write_at(7, 31, 5, " desert because the gun is so loud,  so find");
  write_at(8, 31, 5, " the enemy quickly before you're out of men!");
  write_paragraph_start(10, " If your enemy hits close, some of your men");
  write_at(11, 31, 5, " are killed.  If he's dead on target, so are");
  write_at(12, 31, 5, " you. At the end of each round, a summary is");
  write_at(13, 31, 5, " displayed. At the end of 10 rounds, a grand");
  write_at(14, 31, 5, " summary with final ratings is displayed.");
}

// The three notices step down to the right, each one covering part of the
// one before and darkening it with its shadow.
void draw_notices() {
  draw_shadow_box(15, 37, 17, 62, 0, 1);
  write_at(16, 39, 15, "EGA or VGA required...");
  draw_shadow_box(17, 41, 19, 67, 0, 2);
  write_at(18, 43, 15, "Now with Mouse Support!");
  draw_shadow_box(19, 45, 21, 73, 0, 5);
  write_at(20, 47, 14, "Press any key to continue");
}

}  // namespace

void show_title_screen() {
  fill_background(3, 1, 1);
  draw_title_box();
  draw_credits_box();
  draw_description_box();
  draw_notices();
  // The mouse is not set up yet, so only a key ends the screen.
  wait_any_key();
}
