// The host's view of the game: the one header of the game the hosts include
// (with the machine's, platform/). What a run is started with, what the game
// waits for now, and the program's entry; everything else of the game stays
// behind it.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>

#include "core/game_waits.h"

// ---- What the run is started with ----

// The sides the computer plays ("1", "2" or "both") and how well ("easy",
// "fair" or "sharp"); set before run_program. False, and nothing changed,
// for any other text.
bool view_choose_computer(const std::string& sides);
bool view_choose_level(const std::string& level);
// Whether the computer plays a side (1 or 2).
bool view_computer_plays(int player);

// The program's name, for messages; and the title a host gives its window
// (in a demonstration it says that its sets are not recorded), once the
// computer's sides are chosen.
std::string_view view_product_name();
std::string view_run_title();

// The game's state as "name=value" lines, the `state` command's output.
void view_write_state(std::FILE* out);

// What the run's start-up took from its host: the random source's seed and
// the clock (seconds since midnight). Valid once the program has started.
struct run_started {
  std::uint64_t seed = 0;
  double clock_seconds = 0;
};
run_started view_run_started();

// ---- What the game waits for now ----

game_wait_now view_waiting();
// Whose move it is: 1 or 2 when the game waits for that player (their turn,
// the computer's turn on their side, their name), 0 when it waits for an
// answer about the set as a whole (a question, a menu, "Press any key"),
// -1 while it is busy on its own.
int view_acting_player();
// A player's name as typed (or the computer's), "" before it is known.
std::string view_player_name(int player);

// ---- The program ----

// The program's entry, called by the host once it is ready. Does not return.
[[noreturn]] void run_program();
