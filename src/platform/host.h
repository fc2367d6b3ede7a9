// The seam between the emulated machine (display, devices) and the host that
// runs it: the SDL2 window (hosts/sdl/host_sdl.cpp), the headless harness
// (hosts/headless/host_headless.cpp) or the browser (hosts/web/host_web.cpp).
// Each host implements every host_ function below. The machine calls them;
// the game calls only host_exit, to end the program (console/program_end.cpp),
// and waits through the machine's services, never through these directly.
#pragma once

#include <cstdint>
#include <string>

// Seconds since the program started, monotonic (virtual in the headless host).
double host_now();

// The one wait of the program: pumps window events, presents the frame when
// it changed and sleeps until host_now() >= t. Never spins the processor.
void host_wait_until(double t);

// Another copy of the program holds a file the program needs: let about
// `seconds` of real time pass before it looks again. The window and the page
// stay alive meanwhile (this is an ordinary wait there); the headless host
// sleeps without moving its virtual clock, since the other copy runs in real
// time.
void host_wait_for_other_copy(double seconds);

// The program looked for input (a key poll, a pointer reading loop) and found
// none waiting. The SDL host pumps events and sleeps until an input event or
// the next thing due (cursor blink, a due frame); the headless host delivers
// the next script command.
void host_input_needed();

// The program would take a key now but goes on without one (the computer's
// turn, when only Esc and F2 count). The SDL host pumps its events; the
// headless host hands over a key command only if one is next in the script
// as it stands: it reads no further line from standard input and never ends
// the program for a script used up.
void host_input_offered();

// A mouse driver reading (function 3) is about to be answered; the headless
// host applies a scripted click here.
void host_mouse_reading();

// Attribute 0 changed its display colour: the host makes sure at least one
// displayed frame shows the new colour before the program goes on.
void host_flash();

// A tone was scheduled on the speaker: start time (host_now scale), frequency,
// duration in ticks. Silent frequencies (>= 20000 Hz) are passed too.
void host_play_tone(double start, double frequency_hz, double ticks);

// How far ahead of a tone's start tone() may return, so that the host can
// queue the next tone without a gap (0 in the headless host).
double host_tone_lookahead();

// Wall-clock time of day in seconds since midnight, and the calendar date,
// at host_now() == 0. The headless host takes them from --clock.
double host_start_seconds_since_midnight();
void host_start_date(int& year, int& month, int& day);

// The fixed random seed the host imposes (headless --seed), if any.
bool host_fixed_seed(std::uint64_t& seed);

// Whether the mouse driver is installed (interrupt vector 51 non-zero).
bool host_mouse_installed();

// A problem the player must learn about (a file that could not be read or
// saved), one line without its end. The window host shows it where the
// player cannot miss it; every host also writes it to standard error.
void host_report_problem(const std::string& line);

// Ends the program at once with the given exit code.
[[noreturn]] void host_exit(int code);
