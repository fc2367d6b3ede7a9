/*
 * Holds the global state and brings it, the random source and the screen to their starting point.
 */
#include "core/game_state.h"

#include "core/computer_choice.h"
#include "platform/colours.h"
#include "platform/devices.h"
#include "platform/display.h"

game_state_table game;

double start_fresh() {
  // The reset must come before history_kept is set, or it would put the default true back.
  game = game_state_table{};
  // A demonstration plays on without touching the players' history.
  game.history_kept = !demonstration_running();
  const double clock = clock_seconds();
  seed_random(clock);
  set_text_mode();
  set_colors(colour::black, colour::black, colour::black);
  clear_screen();
  return clock;
}
