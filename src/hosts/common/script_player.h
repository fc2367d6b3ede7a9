// The script player the hosts share: it reads a script (from lines, a file
// or standard input), hands its input to the machine when the program looks
// for input, runs its outputs and checks as they are reached, and its
// `after` commands when their time comes. The host brings the clock, the
// game's state dump and the program's end (script_player_hooks).
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct script_player_hooks {
  double (*now)() = nullptr;                    // the host's clock, in seconds
  void (*pass_time)(double seconds) = nullptr;  // `wait S`: the time passes before the next input
  void (*end_program)(int code) = nullptr;      // the script is used up (when it ends the program)
  const char* program = "cannonix-headless";    // names the program in messages
};

// Back to no script, no tones, no problems, and the given hooks.
void script_reset(const script_player_hooks& hooks);

// What the `state` command writes (kept across script_reset); without one, `state` fails.
void script_set_state_writer(void (*writer)(std::FILE* out));

// A faulty line ends the run: a message naming its line, exit code 3.
void script_add_line(const std::string& line);
void script_read_from_stdin();
// A first reading checks every line, so that a faulty one stops the run
// before the program starts. False when the file cannot be read.
bool script_read_file(const std::string& path);
// Whether a script was given (lines, a file or standard input).
bool script_given();

// When the program needs input and the script is used up: the program ends
// through end_program(0), or (the default, for tests) the process aborts
// with a message.
void script_set_end_when_used_up(bool end_program);
// Keep only the tones a `tones` command can still list (see headless.h).
void script_keep_tones_for_listings();
// The folder the script's output files are named from when not the current
// one (a replay runs in a scratch folder); "" after script_reset.
void script_set_output_folder(const std::string& folder);

// In a replay (platform/journal.h) the journal hands the input over: the
// script plays as when recorded, but what it hands over is refused, so its
// checks run at the recording's moments. The code a host ends the program with:
// a replay whose program ended (code 0) before its recording's did is told
// as a problem and ends with the journal's divergence code.
int script_exit_code(int code);

// The three moments a host hands over input, as host.h names them.
void script_input_needed();
void script_input_offered();
void script_mouse_reading();
// Runs the `after` commands due by `t` (the host calls it as its clock moves).
void script_run_due(double t);
// A virtual clock moving on to t: what is due on the way runs at its own
// moment, the clock reading that moment while it runs.
void script_advance(double& clock, double t);
// The commands left, outputs and checks only, as at the end of the program.
void script_finish();

struct played_tone {
  double start;  // seconds of the host's clock
  double frequency_hz;
  double ticks;
};
void script_note_tone(double start, double frequency_hz, double ticks);
void script_note_problem(const std::string& line);
const std::vector<played_tone>& script_tones();
const std::vector<std::string>& script_problems();

// The output files, also for the tests.
bool script_write_screen_png(const std::string& path);
std::string script_text_dump();    // rows of text cells as UTF-8, one row a line
std::string script_colors_dump();  // two hex digits a cell, foreground then background
