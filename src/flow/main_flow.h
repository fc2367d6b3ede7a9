// Start-up, the fixed sequence of screens, the loop over sets, the end.
#pragma once

// The program's entry, called by the host once it is ready. Does not return.
[[noreturn]] void run_program();

// Start-up steps 1 to 8: the global state, the random seed, the constants,
// the black text screen. Separate so that tests can start from a fresh state.
void start_up();
