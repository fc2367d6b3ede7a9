/*
 * Prints the global game state as text by sending each field through the overloaded put, where the
 * value's type picks the format. Arrays with a slot per player go through put_players, which adds
 * the player's number to the name. The order is fixed, with the computer's levels added only when
 * it plays and the terrain last. The state is read through a const reference and stays unchanged.
 */
#include "flow/state_dump.h"

#include <string>
#include <string_view>

#include "core/computer_choice.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "platform/display.h"

namespace {

void put(std::FILE* out, const char* name, int value) { std::fprintf(out, "%s=%d\n", name, value); }
void put(std::FILE* out, const char* name, bool value) { std::fprintf(out, "%s=%d\n", name, value ? -1 : 0); }
// Nine significant digits are enough to bring a float back exactly; a double can lose its last
// digits here.
void put(std::FILE* out, const char* name, double value) { std::fprintf(out, "%s=%.9g\n", name, value); }
// The view need not end in a zero byte, so its length drives fwrite and %s is avoided. A plain
// const char* would match the bool overload before this one, since pointer to bool is a built-in
// conversion.
void put(std::FILE* out, const char* name, std::string_view value) {
  std::fprintf(out, "%s=", name);
  std::fwrite(value.data(), 1, value.size(), out);
  std::fputc('\n', out);
}
template <typename array>
void put_players(std::FILE* out, const char* name, const array& values) {
  // Slot 0 of a per-player array is left out because players count from 1.
  for (int p = 1; p <= 2; ++p) put(out, (std::string(name) + "." + std::to_string(p)).c_str(), values[p]);
}

}  // namespace

void write_state_dump(std::FILE* out) {
  const game_state_table& g = game;
  put(out, "set_number", g.set_number);
  put(out, "round_number", g.round_number);
  put(out, "current_player", g.current_player);
  put(out, "round_over", g.round_over);
  put(out, "round_winner", g.round_winner);
  put(out, "reset_scene_requested", g.reset_scene_requested);
  put(out, "quit_set", g.quit_set);
  put(out, "quit_program", g.quit_program);
  put(out, "rankings_shown", g.rankings_shown);

  put_players(out, "player_name", g.player_name);
  put_players(out, "angle", g.angle);
  put_players(out, "speed", g.speed);
  put_players(out, "men_left", g.men_left);
  put_players(out, "round_kills", g.round_kills);
  put_players(out, "total_kills", g.total_kills);
  put_players(out, "rounds_won", g.rounds_won);
  put_players(out, "set_rating", g.set_rating);
  put_players(out, "gun_x", g.gun_x);
  put_players(out, "gun_y", g.gun_y);
  put_players(out, "gun_shape", gun_shape);

  put(out, "wind", g.wind);
  put(out, "moon_shadow_offset", static_cast<double>(g.moon_shadow_offset));
  put(out, "moon_shadow_step", static_cast<double>(g.moon_shadow_step));

  put(out, "video_mode", g.video_mode);
  put(out, "sound_on", g.sound_on);
  put(out, "game_speed", g.game_speed);
  for (int i = 1; i <= 3; ++i) put(out, ("config_lines." + std::to_string(i)).c_str(), g.config_lines[i]);
  // The text row height the mouse is read in, as it was kept: that of the
  // battle's mode from the battle screen on (the first set), 0 before.
  put(out, "cell_height", g.set_number > 0 ? text_row_height(g.video_mode) : 0);

  put(out, "key_text", g.key_text);
  put(out, "key_code", g.key_code);
  put(out, "event_buttons", g.event_buttons);
  put(out, "event_row", g.event_row);
  put(out, "event_column", g.event_column);
  put(out, "mouse_present", g.mouse_present);
  put(out, "mouse_buttons", g.mouse_buttons);
  put(out, "mouse_row", g.mouse_row);
  put(out, "mouse_column", g.mouse_column);

  put(out, "edit_text", g.edit_text);
  put(out, "edit_exit_key", g.edit_exit_key);
  put(out, "history_count", g.history_count);
  put(out, "scoresheet_first_rank", g.scoresheet_first_rank);

  // The constants too: readers of old dumps find them where they were.
  put(out, "product_name", product_name);
  put(out, "version_text", version_text);
  put(out, "date_line", date_line);
  put(out, "author_name", author_name);
  put(out, "min_angle", min_angle);
  put(out, "max_angle", max_angle);
  put(out, "min_speed", min_speed);
  put(out, "max_speed", max_speed);
  put(out, "deg_to_rad", deg_to_rad);
  put(out, "explosion_shape", explosion_shape);

  // Only when the computer plays, so that a dump without it stays as it was:
  // the level for a computer's side, empty for a person's.
  if (computer_plays(1) || computer_plays(2)) {
    // Both sides get a line once either is the computer's: with only side 2 played by it,
    // computer.1 stays empty and computer.2 holds the level.
    for (int p = 1; p <= 2; ++p) {
      put(out, ("computer." + std::to_string(p)).c_str(),
          computer_plays(p) ? level_text(computer_choice.level[p]) : std::string());
    }
    put(out, "history_kept", g.history_kept);
  }

  std::fprintf(out, "terrain=");
  // Slot 1 is printed without a space before it, so heights 12, 15 and 9 begin the line as "12 15
  // 9".
  for (int x = 1; x <= 1000; ++x) std::fprintf(out, x == 1 ? "%d" : " %d", g.terrain[x]);
  std::fputc('\n', out);
}
