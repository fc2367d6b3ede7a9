// Replays on the page: every run is journalled in memory, so that the page
// can save it whenever the player asks ("Download replay"), and a replay the
// page was given (a file the player chose, ?replay=URL) is played instead of
// live input, on scratch files in memory that are never stored.
#pragma once

#include "hosts/common/presenter.h"
#include "hosts/common/recorded_settings.h"

using page_settings = host_settings;

// How many times faster than the game's own pace a replay runs: ?replay-speed=N,
// the page's own, on top of the viewer's pace (the keys Space, N and F).
inline constexpr int fastest_replay_speed = 64;

// After the host has started, before the program runs: the replay given to
// the page is read and started with the settings it was recorded with, or,
// when none was given, this run is recorded with `settings`. False (the
// problem shown on the page) for a replay that cannot be played.
bool web_replay_begin(const page_settings& settings);

// Whether the page plays a replay.
bool web_replaying();

// A fast replay's clock runs `speed` times the page's (1 for any other run)
// and then at the viewer's pace: still while paused, four times faster at
// 4x. At the page's fast speed, a wait too short for the browser's
// timers passes at once.
void web_replay_set_speed(int speed);
int web_replay_speed();
// The host's seconds at the page's `seconds` since the start, and how many
// of the page's seconds a span of the host's from now takes (a long time
// while paused: the viewer's keys cut the sleep short).
double web_replay_clock(double seconds);
double web_replay_page_seconds(double host_seconds);
// True when a wait of `host_seconds` passed without a sleep.
bool web_replay_passes(double host_seconds);
// At every wake of a replay: a step ends where the next turn begins, and
// the page shows the pace.
void web_replay_follow();

// The program looks for input during a replay: the journal brings it, so
// nothing is waited for; the picture is shown and the look takes about as
// long as one of a live run (until the cursor blinks, or a frame).
void web_replay_look(host_waits& waits, presenter& picture, double now);

// The program ends: the page keeps the whole journal, and learns how a
// replay came out.
void web_replay_program_ends(int code);
