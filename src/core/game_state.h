// The program's one global state: everything the screens and the battle
// share lives here from start-up to the end of the run.
//
// Integers hold 16-bit values; per-player arrays are indexed 1..2 (element 0
// is unused). Truth values are bool here and written as -1 / 0 in dumps.
#pragma once

#include <array>
#include <string>

using player_values = std::array<int, 3>;
using player_texts = std::array<std::string, 3>;

struct game_state_table {
  // Round and set progress
  int set_number = 0;
  int round_number = 0;
  int current_player = 0;
  bool round_over = false;
  int round_winner = 0;
  bool reset_scene_requested = false;
  bool quit_set = false;
  bool quit_program = false;
  bool rankings_shown = false;

  // Per-player values
  player_texts player_name;
  player_values angle{};
  player_values speed{};
  player_values men_left{};
  player_values round_kills{};
  player_values total_kills{};
  player_values rounds_won{};
  player_values set_rating{};
  player_values gun_x{};
  player_values gun_y{};
  player_texts gun_shape;

  // Battlefield: terrain[x] for world x = 1..1000 (terrain[0] unused)
  std::array<int, 1001> terrain{};
  int wind = 0;
  float moon_shadow_offset = 0;
  float moon_shadow_step = 0;

  // Configuration and display
  int video_mode = 0;
  bool sound_on = false;
  int game_speed = 0;
  std::array<std::string, 4> config_lines;  // 1..3
  int cell_height = 0;

  // Input events
  std::string key_text;
  int key_code = 0;
  int event_buttons = 0;
  int event_row = 0;
  int event_column = 0;
  int mouse_present = 0;
  int mouse_buttons = 0;
  int mouse_row = 0;
  int mouse_column = 0;

  // Line editor results
  std::string edit_text;
  int edit_exit_key = 0;

  // History file while a records operation runs
  std::string history_file_name;
  int history_file = 0;  // 0 when not open
  int history_count = 0;
  int scoresheet_first_rank = 0;

  // Constants set once at start-up
  std::string product_name;
  std::string version_text;
  std::string date_line;
  std::string author_name;
  std::array<std::string, 3> author_address;  // 0..2
  int min_angle = 0;
  int max_angle = 0;
  int min_speed = 0;
  int max_speed = 0;
  double deg_to_rad = 0;
  std::string shade_line;
  std::string explosion_shape;
};

extern game_state_table game;
