/*
 * Resets the game state, walks once through the opening screens and then plays sets until
 * game.quit_program turns true, after which the program shuts down.
 */
#include "flow/main_flow.h"

#include "battle/battle_screen.h"
#include "battle/computer_player.h"
#include "battle/set_flow.h"
#include "console/events.h"
#include "console/mouse.h"
#include "console/program_end.h"
#include "core/computer_choice.h"
#include "core/game_state.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "screens/configuration.h"
#include "screens/player_names.h"
#include "screens/title_screen.h"

void start_up() {
  // The fresh start runs first because the clock it returns goes into the note below.
  const double clock = start_fresh();
  note_run_started(random_seed(), clock);
  seed_computer_players(random_seed());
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
