#include "battle/turn.h"

#include <string>

#include "battle/battle_screen.h"
#include "battle/computer_player.h"
#include "battle/shell_flight.h"
#include "console/events.h"
#include "console/keys.h"
#include "console/mouse.h"
#include "console/sound_cues.h"
#include "core/computer_choice.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "core/game_waits.h"
#include "core/random_int.h"
#include "platform/cp437_glyphs.h"
#include "platform/display.h"

namespace {

// Where each player's figures stand: the left and right edges of the panel.
constexpr int value_column[3] = {0, 13, 76};

// What is highlighted during one turn: the value the Left and Right keys
// change is yellow, the other cyan.
struct aiming {
  bool adjust_angle = true;
  int angle_color = colour::yellow;
  int speed_color = colour::cyan;
};

void print_figure(int row, int column, int color, int value) {
  locate(row, column);
  set_colors(color);
  print_using("###", {value});
}

void show_men_left() {
  for (int p = 1; p <= 2; ++p) print_figure(3, value_column[p], 3 + p, game.men_left[p]);
}

void lose_for_lack_of_men(int p) {
  game.round_over = true;
  game.round_winner = 3 - p;
  play_failure_cue();
  locate(7, 4);
  set_colors(11 + p);  // the player's colour, light
  print_text("You have no men left to shoot your gun!  ");
  set_colors(colour::light_blue);
  print_text("You lose...");
  set_colors(colour::red);
  print_text("         Press any key");
  mouse_confine(5, 2, 5, 78);
  wait_any_key_unless_demonstration();
}

void select_angle(aiming& aim) { aim = aiming{}; }

void select_speed(aiming& aim) {
  aim.adjust_angle = false;
  aim.angle_color = colour::cyan;
  aim.speed_color = colour::yellow;
}

// The panel's hot spots, as the key each one stands for; 0 where a click
// means nothing. The columns either side of a player's value lower (left)
// or raise (right) it; a click on a row not selected only selects it.
int key_for_click(aiming& aim, int p) {
  const int c1 = p == 1 ? 11 : 74;
  const int c2 = c1 + 1;
  const int c3 = c1 + 5;
  const int c4 = c1 + 6;
  const int row = game.event_row;
  const int column = game.event_column;
  const bool lower = column >= c1 && column <= c2;
  const bool raise = column >= c3 && column <= c4;
  const bool on_figure = column >= c1 && column <= c4;

  if (row == 1 && on_figure) {
    if (!aim.adjust_angle) {
      select_angle(aim);
      return 0;
    }
    return lower ? key::left : raise ? key::right : 0;
  }
  if (row == 2 && on_figure) {
    if (aim.adjust_angle) {
      select_speed(aim);
      return 0;
    }
    return lower ? key::left : raise ? key::right : 0;
  }
  if (row == 3 && column >= 33 && column <= 46) return key::enter;
  if (row == 4 && column >= 19 && column <= 21) return key::minus;
  if (row == 4 && column >= 59 && column <= 61) return key::plus;
  if ((row == 5 || row == 6) && column >= 50 && column <= 53) return key::f2;
  if ((row == 5 || row == 6) && column >= 69 && column <= 73) return key::escape;
  return 0;
}

// Limits are tested for equality: every change is by one.
void step_value(int& value, int step, int limit) {
  if (value == limit) {
    play_beep_cue();
  } else {
    value += step;
  }
}

void change_game_speed(int code) {
  set_colors(colour::light_blue);
  locate(4, speed_knob_column(game.game_speed));
  print_text(std::string(1, glyph::light_shade));
  if (code == key::plus && game.game_speed < 99) {
    ++game.game_speed;
  } else if (code == key::minus && game.game_speed > 1) {
    --game.game_speed;
  }
  locate(4, speed_knob_column(game.game_speed));
  print_text(std::string(1, glyph::dark_shade));
  locate(4, 16);
  print_using("##", {game.game_speed});
}

void fire(int p) {
  // Neither value stays highlighted while the shell flies.
  print_figure(1, value_column[p], colour::cyan, game.angle[p]);
  print_figure(2, value_column[p], colour::cyan, game.speed[p]);
  // The shot goes off even when the deserters take the last men; the player
  // then loses at the start of the next turn.
  game.men_left[p] -= random_int(6, 14);
  if (game.men_left[p] < 0) game.men_left[p] = 0;
  fire_shell();
}

}  // namespace

void play_turn() {
  const int p = game.current_player;
  show_men_left();
  if (game.men_left[p] == 0) {
    lose_for_lack_of_men(p);
    return;
  }

  play_rising_cue();
  aiming aim;
  mouse_confine(1, 2, 29, 79);
  mouse_move_to(1, p == 1 ? 16 : 79);
  const bool computer = computer_plays(p);
  if (computer) computer_turn_begins();

  for (;;) {
    print_figure(1, value_column[p], aim.angle_color, game.angle[p]);
    print_figure(2, value_column[p], aim.speed_color, game.speed[p]);
    if (computer) {
      // The computer plays this player's side: the turn is still theirs.
      const waiting_for paced(game_wait::nothing, 0, p);
      computer_press_key();
    } else {
      const waiting_for prompt(game_wait::battle_key, 0, p);
      wait_event();
    }
    if (game.event_buttons != 0) game.key_code = key_for_click(aim, p);

    switch (game.key_code) {
      case key::right:
        if (aim.adjust_angle) {
          step_value(game.angle[p], 1, max_angle);
        } else {
          step_value(game.speed[p], 1, max_speed);
        }
        break;
      case key::left:
        if (aim.adjust_angle) {
          step_value(game.angle[p], -1, min_angle);
        } else {
          step_value(game.speed[p], -1, min_speed);
        }
        break;
      case key::up:
      case key::down:
        aim.adjust_angle = !aim.adjust_angle;
        // Yellow and cyan change places.
        aim.angle_color = colour::yellow + colour::cyan - aim.angle_color;
        aim.speed_color = colour::yellow + colour::cyan - aim.angle_color;
        break;
      case key::enter:
      case key::space:
        fire(p);
        return;
      case key::f2:
        game.reset_scene_requested = true;
        return;
      case key::escape:
        game.quit_set = true;
        return;
      case key::plus:
      case key::minus:
        change_game_speed(game.key_code);
        break;
      default:
        break;
    }
  }
}
