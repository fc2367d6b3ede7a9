// The page's side of replays: routines of web_replay_library.js, called
// from C++.
#pragma once

#include <cstdint>

// How a replay on the page goes, as the page is told.
enum web_replay_state : int { replay_playing = 1, replay_over = 2, replay_ended = 3 };

extern "C" {

// The size of the replay the page was given to play, -1 when none.
int cx_web_replay_size();
// Its file's name (0-terminated, cut to `size`), and its bytes.
void cx_web_replay_name(char* name, int size);
void cx_web_replay_copy(char* bytes);

// How the replay goes; `code` is the program's exit code once it ended.
void cx_web_replay_state(int state, int code);

// The viewer's pace ("replay, paused", "replay, 4x" ...), whenever it changes.
void cx_web_replay_pace(const char* text);

// The run's whole journal as a replay file, kept by the page once the
// program has ended.
void cx_web_replay_keep(const std::uint8_t* bytes, int size);
}
