// Start-up, the fixed sequence of screens, the loop over sets, the end.
#pragma once

#include <cstdint>

// The program's entry, called by the host once it is ready. Does not return.
[[noreturn]] void run_program();

// Start-up: a fresh start (core/game_state.h) and the computer players' own
// random stream. Separate so that tests can start from a fresh state.
void start_up();

// What start-up took from the host, for the host's view (host_view.cpp).
void note_run_started(std::uint64_t seed, double clock);
