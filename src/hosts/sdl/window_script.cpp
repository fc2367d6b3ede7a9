/*
 * Ties the shared script player to the window host and chooses the clock it runs by.
 * window_script_start fills the one `script` state and gives the player its hooks; from then on
 * ticks run what is due, waits move the virtual clock, and the finish closes the player once.
 * Until the start, `playing` is false and these calls do nothing.
 */
#include "hosts/sdl/window_script.h"

#include <cstdio>
#include <cstdlib>

#include "flow/host_view.h"
#include "hosts/common/script_player.h"
#include "platform/host.h"

namespace {

struct window_script {
  bool playing = false;
  bool virtual_clock = false;
  double clock = 0;  // the virtual clock
  double max_seconds = 1e300;
  // Null until window_script_start sets it; script_clock calls it without a test.
  double (*real_now)() = nullptr;
  bool finished = false;
};

window_script script;

// stdout is flushed first so that the script's output comes ahead of the message where both go to
// one place.
[[noreturn]] void past_the_limit() {
  std::fflush(stdout);
  std::fprintf(stderr, "cannonix: the script's time passed %g seconds\n", script.max_seconds);
  std::exit(2);
}

double script_clock() { return script.virtual_clock ? script.clock : script.real_now(); }

// `wait S`: the window waits as it waits for the game, which under
// --virtual-clock is at once.
void pass_time(double seconds) { host_wait_until(host_now() + seconds); }

void end_program(int code) { host_exit(code); }

}  // namespace

void window_script_start(const std::string& path, bool virtual_clock, double max_seconds, double (*real_now)()) {
  // These are set before the player gets its hooks, because script_clock reads them.
  script.virtual_clock = virtual_clock;
  script.max_seconds = max_seconds;
  script.real_now = real_now;
  script_player_hooks hooks;
  hooks.now = script_clock;
  hooks.pass_time = pass_time;
  hooks.end_program = end_program;
  hooks.program = "cannonix";
  script_reset(hooks);
  // "-": the commands come on standard input as they are written, so a
  // test can answer what the window shows.
  if (path == "-") {
    script_read_from_stdin();
  } else if (!script_read_file(path)) {
    std::fprintf(stderr, "cannonix: cannot read %s\n", path.c_str());
    std::exit(2);
  }
  script_set_state_writer(view_write_state);
  script_set_end_when_used_up(true);
  script_keep_tones_for_listings();
  script.playing = true;
}

bool window_script_playing() { return script.playing; }

bool window_script_virtual_clock() { return script.playing && script.virtual_clock; }

double window_script_now(double real_now) { return window_script_virtual_clock() ? script.clock : real_now; }

bool window_script_wait(double t) {
  if (!window_script_virtual_clock()) return false;
  // The clock does not run back: at 5, a wait until 3 is already over and leaves it at 5.
  if (t <= script.clock) return true;
  // The target is tested before the clock moves: with a limit of 60, a wait until 61 ends the run
  // without calling script_advance.
  if (t > script.max_seconds) past_the_limit();
  script_advance(script.clock, t);  // as in cannonix-headless
  return true;
}

void window_script_tick(double real_now) {
  if (!script.playing) return;
  const double now = window_script_now(real_now);
  if (now > script.max_seconds) past_the_limit();
  script_run_due(now);
}

void window_script_finish() {
  if (!script.playing || script.finished) return;
  // Set before the call, so that a second call, even one made during script_finish, returns at
  // once.
  script.finished = true;
  script_finish();
}
