#include "battle/set_flow.h"

#include "battle/computer_player.h"
#include "battle/scene.h"
#include "battle/statistics.h"
#include "battle/turn.h"
#include "console/boxes.h"
#include "console/mouse.h"
#include "console/yes_no.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/random_int.h"
#include "core/state_digest.h"
#include "platform/display.h"
#include "records/history_update.h"

namespace {

void ask_to_play_again(bool& quit_program) {
  // After the rankings the scoresheet fills rows 9..24: the prompt sits two
  // rows lower, over the scoresheet's bottom rows.
  int prompt_row = 19;
  if (game.rankings_shown) {
    game.rankings_shown = false;
    prompt_row = 21;
  }
  draw_box(prompt_row, 14, prompt_row + 2, 66, colour::blue, colour::black);
  locate(prompt_row + 1, 16);
  set_colors(colour::light_red);
  print_text("Do you wish to play another set of 10 games?  ");
  set_colors(colour::yellow);
  print_text("y/n");
  mouse_confine(prompt_row + 1, 62, prompt_row + 1, 64);
  mouse_move_to(prompt_row + 1, 64);
  yes_no_question question;
  question.yes_column = 62;
  question.no_column = 64;
  question.click_sets_key_text = true;
  quit_program = !ask_yes_no(question);
}

}  // namespace

void play_set(bool& quit_program) {
  ++game.set_number;
  game.current_player = random_int(1, 2);
  game.rounds_won[1] = game.rounds_won[2] = 0;
  game.total_kills[1] = game.total_kills[2] = 0;
  game.round_number = 0;
  game.quit_set = false;

  do {
    play_round();
  } while (!game.quit_set && game.round_number != rounds_in_a_set);

  // Stopping in the first round ends the whole run: there is nothing to rate.
  if (game.round_number <= 1) {
    quit_program = true;
    return;
  }

  // A round stopped half-way counts as played.
  show_final_rating();
  note_state_digest(0);
  if (game.round_number == rounds_in_a_set) update_histories();
  ask_to_play_again(quit_program);
}

void begin_round() {
  for (int p = 1; p <= 2; ++p) {
    game.angle[p] = 75;
    game.speed[p] = 300;
    game.men_left[p] = 100;
    game.round_kills[p] = 0;
  }
  ++game.round_number;
  // Before the request is cleared: a replay keeps the moon's phase.
  build_scene();
  computer_round_begins();
  game.reset_scene_requested = false;
  game.round_over = false;
}

void play_round() {
  begin_round();
  do {
    play_turn();
    if (game.reset_scene_requested) {
      // The caller starts the same round again on a new battlefield.
      --game.round_number;
      game.round_over = true;
    } else if (game.round_over) {
      note_state_digest(game.round_number);
      show_round_statistics();
    }
  } while (!game.round_over && !game.quit_set);
}
