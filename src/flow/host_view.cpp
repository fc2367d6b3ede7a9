/*
 * Passes the host's choices on to the game and hands back what the host may see, mostly by plain
 * forwarding. The seed and clock are kept here: view_run_started gives zeros until
 * note_run_started has stored them.
 */
#include "flow/host_view.h"

#include "core/computer_choice.h"
#include "core/game_constants.h"
#include "core/game_state.h"
#include "flow/main_flow.h"
#include "flow/state_dump.h"
#include "platform/devices.h"

namespace {
run_started started;
}  // namespace

bool view_choose_computer(const std::string& sides) { return choose_computer_players(sides); }

bool view_choose_level(const std::string& level) { return choose_computer_level(level); }

bool view_computer_plays(int player) { return computer_plays(player); }

std::string_view view_product_name() { return product_name; }

std::string view_run_title() { return run_title(computer_choice); }

void view_write_state(std::FILE* out) { write_state_dump(out); }

void note_run_started(std::uint64_t seed, double clock) { started = run_started{seed, clock}; }

run_started view_run_started() { return started; }

game_wait_now view_waiting() { return waiting_now; }

// The player is tested before the kind of wait, because the computer's turn is `nothing` with a
// player set: player 2 gives 2, `nothing` with player 0 gives -1, and yes_no with player 0 gives
// 0.
int view_acting_player() {
  if (waiting_now.player == 1 || waiting_now.player == 2) return waiting_now.player;
  return waiting_now.what == game_wait::nothing ? -1 : 0;
}

std::string view_player_name(int player) {
  return player == 1 || player == 2 ? game.player_name[player] : std::string();
}
