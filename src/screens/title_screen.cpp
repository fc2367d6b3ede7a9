/*
 * Paints the opening screen once, back to front, and holds it until a key is pressed. The boxes
 * and the text in them are placed by fixed rows and columns, so moving a box means moving its
 * lines too. Text that follows other text on a row carries on from the cursor instead of naming a
 * column. The functions return nothing and share only the screen, which makes their order the one
 * link between them.
 */
#include "screens/title_screen.h"

#include <string>

#include "console/boxes.h"
#include "console/events.h"
#include "console/text_output.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"

namespace {

// The version follows the product name at the cursor, so a longer name pushes it towards the right
// edge at column 21.
void draw_title_box() {
  draw_shadow_box(2, 2, 6, 21, colour::magenta, colour::cyan);
  print_at(3, 5, colour::yellow, std::string(product_name) + "  ");
  set_colors(colour::brown);
  print_text(std::string(version_text));
  print_at(4, 4, colour::blue, "Artillery Combat");
  print_at(5, 6, colour::black, date_line);
}

// The four lines fill rows 10 to 13, all the rows between the edges at 9 and 14; another line
// needs a taller box.
void draw_credits_box() {
  draw_shadow_box(9, 2, 14, 24, colour::cyan, colour::black);
  print_at(10, 4, colour::dark_grey, "Written by");
  print_at(11, 4, colour::light_cyan, author_name);
  print_at(12, 4, colour::light_cyan, author_address[0]);
  print_at(13, 4, colour::light_cyan, std::string(author_address[1]) + "  " + std::string(author_address[2]));
}

// Each paragraph opens with a brown star; the rest of the text is magenta.
void write_paragraph_start(int row, const std::string& text) {
  // The text goes on from column 32 and brings its own blank, so its first word starts at 33, one
  // column right of the continuation lines.
  print_at(row, 31, colour::brown, "*");
  set_colors(colour::magenta);
  print_text(text);
}

// The edges stand at columns 29 and 77. From column 31 a line has room for 46 characters before it
// would overwrite the right edge; the rule takes 45.
void draw_description_box() {
  draw_shadow_box(2, 29, 15, 77, colour::brown, colour::black);
  print_at(3, 36, colour::light_cyan, "Fire artillery shells at each other");
  print_at(4, 35, colour::light_cyan, "under a moonlit star-filled night sky!");
  print_at(5, 31, colour::dark_grey, std::string(45, glyph::double_horizontal));
  write_paragraph_start(6, " Each time you shoot,  up to 15 of your men");
  print_at(7, 31, colour::magenta, " desert because the gun is so loud,  so find");
  print_at(8, 31, colour::magenta, " the enemy quickly before you're out of men!");
  write_paragraph_start(10, " If your enemy hits close, some of your men");
  print_at(11, 31, colour::magenta, " are killed.  If he's dead on target, so are");
  print_at(12, 31, colour::magenta, " you. At the end of each round, a summary is");
  print_at(13, 31, colour::magenta, " displayed. At the end of 10 rounds, a grand");
  print_at(14, 31, colour::magenta, " summary with final ratings is displayed.");
}

// The three notices step down to the right, each one covering part of the
// one before and darkening it with its shadow.
void draw_notices() {
  // This box opens on row 15, the bottom edge of the description box, and each later one on the
  // bottom row of its predecessor (17, then 19). Drawn in another order, the wrong box would end
  // up on top.
  draw_shadow_box(15, 37, 17, 62, colour::black, colour::blue);
  print_at(16, 39, colour::white, "EGA or VGA required...");
  draw_shadow_box(17, 41, 19, 67, colour::black, colour::green);
  print_at(18, 43, colour::white, "Now with Mouse Support!");
  draw_shadow_box(19, 45, 21, 73, colour::black, colour::magenta);
  print_at(20, 47, colour::yellow, "Press any key to continue");
}

}  // namespace

void show_title_screen() {
  fill_background(colour::cyan, colour::blue, colour::blue);
  draw_title_box();
  draw_credits_box();
  draw_description_box();
  draw_notices();
  // The mouse is not set up yet, so only a key ends the screen.
  wait_any_key();
}
