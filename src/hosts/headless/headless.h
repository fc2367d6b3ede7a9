// Control of the headless host, for the harness (cannonix-headless) and for
// the tests. The host runs the program on a virtual clock that starts at 0
// and never sleeps; input comes from lines of the script language (see the
// README), consumed one at a time whenever the program looks for input and
// finds none waiting.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "hosts/common/script_player.h"

// Back to a fresh machine: clock 0, no script, no tones played, a mouse
// driver installed, seed 1, clock start 2000-01-01 12:00:00.
void headless_reset();
void headless_set_mouse_installed(bool installed);
void headless_set_seed(std::uint64_t seed);
void headless_set_start_clock(int year, int month, int day, int hour, int minute, int second);
void headless_set_max_seconds(double seconds);  // past it: message and exit code 2
// Every timed wait ends this much later than it was due, as a window host's
// do (for the tests; 0 after headless_reset).
void headless_set_wait_overshoot(double seconds);

// What the `state` command writes: the game's dump, registered once by the
// program's main (kept across headless_reset). Without one, `state` fails.
void headless_set_state_writer(void (*writer)(std::FILE* out));

// Appends lines of the script language (input, output and check commands).
void headless_add_script_line(const std::string& line);
void headless_add_script(const std::vector<std::string>& lines);
// Reads further commands from standard input, one at a time when needed.
void headless_read_script_from_stdin();
// The same from a file, after a first reading that checks every line (a
// faulty one ends the run with exit code 3, naming it). False when the file
// cannot be read.
bool headless_read_script_file(const std::string& path);

// What happens when the program needs input and the script is used up:
// in the harness the program ends through its exit (code 0); in the tests
// (the default after headless_reset) the test process aborts with a message,
// so that a test can never pass by running out of input.
void headless_set_end_when_script_used_up(bool end_program);
// Called once when the program ends, before what is left of the script runs
// (an online set is left then: the other machine need not wait until the
// script has been read to its end). None after headless_reset.
void headless_set_program_end(void (*program_ends)());

// The folder the script's output files are named from when not the current
// one (a replay runs in a scratch folder); "" after headless_reset.
void headless_set_output_folder(const std::string& folder);

// The harness keeps only the tones a `tones` command can still list: none
// once a script read whole has no such command left, the most recent
// 100 000 through a pipe. Without this call (the tests) every tone is kept.
void headless_keep_tones_for_listings();

// Runs the script commands that are left (output and checks only), as at the
// end of the program.
void headless_finish_script();

const std::vector<played_tone>& headless_tones();
int headless_flash_count();  // host_flash calls so far
// Every problem reported to the player so far, in order (`problems` writes them).
const std::vector<std::string>& headless_problems();

// Output files of the script language, also callable from tests.
bool headless_write_screen_png(const std::string& path);
std::string headless_text_dump();    // rows of text cells as UTF-8, one row a line
std::string headless_colors_dump();  // two hex digits a cell, foreground then background
