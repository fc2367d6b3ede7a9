// Start-up, the fixed sequence of screens, the loop over sets, the end.
#pragma once

// The program's entry, called by the host once it is ready. Does not return.
[[noreturn]] void run_program();

// Start-up: a fresh global state, the random seed, the black text screen.
// Separate so that tests can start from a fresh state.
void start_up();
