// The program's one global state: everything the screens and the battle
// share, grouped by how long it lives. The groups are plain structs, so that
// a test can set one apart; `game` holds them all and names every field
// directly (game.wind, game.key_text). What never changes is in
// game_constants.h instead.
//
// Integers hold 16-bit values; per-player arrays are indexed 1..2 (element 0
// is unused). Truth values are bool here and written as -1 / 0 in dumps.
#pragma once

#include <array>
#include <string>

using player_values = std::array<int, 3>;
using player_texts = std::array<std::string, 3>;

// From the names screen to the end of the run.
struct players_state {
  player_texts player_name;
};

// The settings of the configuration screen, in force for the whole run.
struct configuration_state {
  int video_mode = 0;  // the battle's graphics mode, 9 or 12
  bool sound_on = false;
  int game_speed = 0;                       // also changed during the battle
  std::array<std::string, 4> config_lines;  // 1..3
  // The moon's change of phase a round, set with the battle screen by video mode.
  float moon_shadow_step = 0;
};

// One set of rounds; set_number and the quit flags span the sets.
struct set_state {
  int set_number = 0;
  int round_number = 0;  // rounds begun in this set
  player_values total_kills{};
  player_values rounds_won{};
  player_values set_rating{};
  bool quit_set = false;
  bool quit_program = false;
  bool rankings_shown = false;
};

// One round: its turns, the battlefield and the guns on it. The moon's
// phase moves on from round to round.
struct round_state {
  int current_player = 0;
  bool round_over = false;
  int round_winner = 0;
  bool reset_scene_requested = false;
  player_values angle{};
  player_values speed{};
  player_values men_left{};
  player_values round_kills{};
  player_values gun_x{};
  player_values gun_y{};
  // terrain[x] for world x = 1..1000 (terrain[0] unused)
  std::array<int, 1001> terrain{};
  int wind = 0;
  float moon_shadow_offset = 0;
};

// The last event, the last pointer reading and the line editor's field.
struct input_state {
  std::string key_text;
  int key_code = 0;
  int event_buttons = 0;
  int event_row = 0;
  int event_column = 0;
  int mouse_present = 0;
  int mouse_buttons = 0;
  int mouse_row = 0;
  int mouse_column = 0;
  // The field being edited, and how the last edit ended.
  std::string edit_text;
  int edit_exit_key = 0;
};

// The history file while a records operation runs, and the scoresheet's page.
struct records_state {
  std::string history_file_name;
  int history_file = 0;  // 0 when not open
  int history_count = 0;
  int scoresheet_first_rank = 0;
  // False in a demonstration: its sets are nobody's, and go into no history.
  bool history_kept = true;
};

struct game_state_table : players_state, configuration_state, set_state, round_state, input_state, records_state {};

extern game_state_table game;

// The start of every run (and of a test): a fresh global state, the random
// source seeded from the clock, the black text screen. Returns the clock's
// seconds since midnight it seeded from.
double start_fresh();
