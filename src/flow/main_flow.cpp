#include "flow/main_flow.h"

#include "battle/battle_screen.h"
#include "battle/set_flow.h"
#include "console/events.h"
#include "console/mouse.h"
#include "console/program_end.h"
#include "core/game_state.h"
#include "platform/cp437_glyphs.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "screens/configuration.h"
#include "screens/player_names.h"
#include "screens/title_screen.h"

void start_up() {
  game = game_state_table{};
  game.terrain.fill(0);
  seed_random(clock_seconds());

  game.product_name = "Cannonix";
  game.version_text = "v1.2 ";
  // Eleven characters: on the round statistics the credit line then ends at the
  // box's last inner column and "Another round? y/n" falls inside its blanks.
  game.date_line = "20 Dec 2026";
  game.author_name = "Marek Tollivane";
  game.author_address = {"12 Harbour Lane", "Westmere", "NZ 1022"};

  game.max_angle = 150;
  game.min_angle = 10;
  game.max_speed = 999;
  game.min_speed = 100;
  // Not pi/180: every angle of the game is scaled by this slightly larger
  // factor, and the hill shapes and flight paths depend on it.
  game.deg_to_rad = 0.017745329;

  game.shade_line = std::string(80, glyph::light_shade);
  game.gun_shape[1] = "c4 bd5 r6 u6 h5 e5 l2 g10 d6 r6";
  game.gun_shape[2] = "c5 bd5 l6 u6 e5 h5 r2 f10 d6 l6";
  game.explosion_shape = "c6h15E2F2E2F2E2F2E2F2E2F2E2F2E2F2E2F2G16";

  set_text_mode();
  set_colors(colour::black, colour::black, colour::black);
  clear_screen();
}

void run_program() {
  start_up();
  clear_shift_state();
  show_title_screen();
  run_configuration();
  enter_player_names();
  mouse_init();
  setup_battle_screen();
  while (!game.quit_program) play_set(game.quit_program);
  shut_down();
}
