#include "hosts/web/web_replay.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "flow/host_view.h"
#include "hosts/common/replay_pace.h"
#include "hosts/web/web_bridge.h"
#include "hosts/web/web_replay_bridge.h"
#include "platform/host.h"
#include "platform/journal.h"
#include "platform/journal_format.h"

namespace {

// A look of a live run ends at the first key, pointer move, cursor blink or
// frame; a look of a replay waits about as long as one of those would.
constexpr double look_seconds = 1.0 / 30;

// Browsers' timers take at least this long, however short the sleep.
constexpr double shortest_sleep = 0.004;
// A fast replay gives the browser its turn at least once a frame.
constexpr double turn_interval = 1.0 / 60;

// The longest sleep asked of the browser: a pause's, cut short by the viewer's keys.
constexpr double longest_sleep = 3600;

bool replaying = false;
int speed = 1;
double last_turn = 0;  // the page's seconds at the browser's last turn
bool over_told = false;

// The viewer's pace of a replay, and what the page was last told of it.
double passed = 0;     // seconds of the pace's clock that passed without a sleep
double paced_now = 0;  // the pace's clock (the page's at `speed`) at the last reading
replay_pace pace;
std::vector<replay_control> controls;  // the viewer's keys since the last wake
std::string pace_told;

std::string encoded;  // the journal as the page last asked for it

void report(const std::string& text) { cx_web_report(text.c_str()); }

void tell_pace() {
  const std::string text = pace.state_text();
  if (text == pace_told) return;
  pace_told = text;
  cx_web_replay_pace(text.c_str());
}

// Both speeds at once: the page's and the viewer's.
double overall_speed() { return speed * pace.speed(); }

}  // namespace

bool web_replay_begin(const page_settings& settings) {
  const int size = cx_web_replay_size();
  if (size < 0) {
    journal_start_recording(CANNONIX_VERSION, settings);
    return true;
  }
  char name_buffer[256] = {};
  cx_web_replay_name(name_buffer, sizeof name_buffer);
  const std::string name = name_buffer;
  const std::string refusal = "The replay " + name + " cannot be played: ";
  if (static_cast<std::size_t>(size) > largest_replay) {
    report(refusal + "it is too large for a replay (more than 32 MiB).");
    return false;
  }
  std::string bytes(static_cast<std::size_t>(size), '\0');
  cx_web_replay_copy(bytes.data());
  replay_journal journal;
  std::string problem;
  if (!decode_replay(bytes, journal, problem)) {
    report(refusal + problem + ".");
    return false;
  }
  if (!apply_recorded_settings(journal.header.settings, view_choose_computer, view_choose_level)) {
    report(refusal + "it was recorded with settings this page cannot take.");
    return false;
  }
  journal_start_replay(std::move(journal));
  replaying = true;
  cx_web_replay_state(replay_playing, 0);
  tell_pace();
  return true;
}

bool web_replaying() { return replaying; }

void web_replay_set_speed(int times) { speed = times; }

int web_replay_speed() { return speed; }

double web_replay_clock(double seconds) {
  paced_now = seconds * speed + passed;
  return replaying ? pace.now(paced_now) : paced_now;
}

double web_replay_page_seconds(double host_seconds) {
  if (pace.paused()) return longest_sleep;
  return std::min(host_seconds / overall_speed(), longest_sleep);
}

// Only the page's own fast replay (?replay-speed) lets waits shorter than a
// browser's timer pass unslept: the viewer's 4x sleeps them all, or it
// would run many times faster than 4x.
bool web_replay_passes(double host_seconds) {
  if (pace.paused() || speed == 1 || host_seconds / overall_speed() >= shortest_sleep) return false;
  passed += host_seconds / pace.speed();
  const double now = emscripten_get_now() / 1000;
  if (now - last_turn >= turn_interval) {
    last_turn = now;
    cx_web_sleep(0, 0);
  }
  return true;
}

// The battle's prompt and the computer's paced turn say whose turn it is;
// the moments between them (a beep, a flight) say nothing, and any other
// wait (a round's end) is outside the turns, so that the same player's next
// turn is new.
void web_replay_follow() {
  if (!replaying) return;
  // At this moment, not at the last reading before the sleep they cut short.
  if (!controls.empty()) host_now();
  for (const replay_control what : controls) pace.control(what, paced_now);
  controls.clear();
  const game_wait_now now = view_waiting();
  if (now.what == game_wait::battle_key || (now.what == game_wait::nothing && now.player != 0)) {
    pace.note_turn(now.player, paced_now);
  } else if (now.what != game_wait::nothing) {
    pace.note_turn(0, paced_now);
  }
  tell_pace();
}

void web_replay_look(host_waits& waits, presenter& picture, double now) {
  web_replay_follow();
  if (!journal_inputs_left()) {
    pace.note_ended();
    tell_pace();
    // The recording was saved before its program ended: its last picture
    // stays, and the page's own keys still do nothing.
    if (!over_told) cx_web_replay_state(replay_over, 0);
    over_told = true;
    waits.for_input();
    return;
  }
  waits.take_events();
  waits.until(std::min(picture.next_due(now), now + look_seconds));
}

void web_replay_program_ends(int code) {
  if (journal_recording()) {
    encoded = encode_replay(journal_recorded());
    cx_web_replay_keep(reinterpret_cast<const std::uint8_t*>(encoded.data()), static_cast<int>(encoded.size()));
  }
  if (replaying) cx_web_replay_state(replay_ended, code);
}

// The journal so far, for "Download replay" while the program runs (it
// waits meanwhile: the browser only has its turn then).
extern "C" EMSCRIPTEN_KEEPALIVE int cx_replay_encode() {
  encoded = journal_recording() ? encode_replay(journal_recorded()) : std::string();
  return static_cast<int>(encoded.size());
}

extern "C" EMSCRIPTEN_KEEPALIVE const char* cx_replay_encoded() { return encoded.data(); }

// A key of the viewer's (1 pause, 2 step, 3 speed: replay_control's
// numbers), taken while the program sleeps and followed at its wake, which
// the page brings at once.
extern "C" EMSCRIPTEN_KEEPALIVE void cx_replay_control(int what) {
  if (!replaying || what < static_cast<int>(replay_control::pause) || what > static_cast<int>(replay_control::speed))
    return;
  controls.push_back(static_cast<replay_control>(what));
}
