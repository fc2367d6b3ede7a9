// The game's side of an online set: the journal of the run written by both
// machines together (platform/journal.h, live), its entries carried as
// payloads (platform/journal_wire.h) over a peer_stream. Nothing here knows
// the broker or the keys: the window and headless hosts give it the stream
// of match_session.h, the page will give it one of its own.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "hosts/online/peer_stream.h"

namespace online {

using set_settings = std::vector<std::pair<std::string, std::string>>;

struct set_start {
  std::string game_version;
  // This machine's part: the computer plays this machine's side.
  bool computer = false;
  std::string level;
  // The files every machine takes from the host (its settings), by the game's names.
  std::vector<std::string> shared_files;
  // From the game's view: whose move it is (view_acting_player) and a player's name.
  int (*acting_player)() = nullptr;
  std::string (*player_name)(int player) = nullptr;
  // Whether the game waits at a battle prompt now (where Esc ends the set).
  bool (*at_battle_prompt)() = nullptr;
  // A line for the player while the set waits for the other ("" once it no
  // longer does); the host shows it beside the picture, never in it.
  std::function<void(const std::string&)> status;
  // Whose move it is ("your move", "Bob's move"), when it changes, for a
  // host that shows a line for it.
  std::function<void(const std::string&)> whose_move;
  // A host that shows the picture keeps it going while the set waits for
  // the other machine (its events, the cursor, a due frame); it is called
  // between short waits for the network.
  std::function<void()> idle;
  // Where the journal goes when the machines disagree, for a bug report.
  std::string keep_file;
  // How long the set waits for a player who is gone from the broker.
  double absent_timeout_seconds = 60;
};

// The set ended because the machines disagree (its journal is kept).
inline constexpr int set_diverged_exit_code = 5;

// Exchanges the start payloads (the host's settings rule the set, a guest's
// says whether the computer plays its side), then puts the journal in live
// mode from the program's start. `settings` gets what both machines play
// with: the computer's sides and level, for the host to choose before the
// program runs. False with the reason.
bool start_online_set(std::unique_ptr<peer_stream> stream, const set_start& start, set_settings& settings,
                      std::string& failure);
// Sends what waits to be sent and gives the link its turn (beats, acks,
// what came): a host calls it before it sleeps, and sleeps no longer than
// this at a time while the set goes on, so that the beats that tell the
// other machine this one is there go out while its player thinks (a
// machine silent for 3 s counts as away).
void online_set_flush();
inline constexpr double longest_online_sleep_seconds = 0.5;
// This machine's part ends: what waits goes out and the others learn why
// (called at the program's end too).
void online_set_leave(const std::string& reason);
// The digests of the set so far, "digest SET ROUND HASH DRAWS" a line
// (round 0 the set's end), for holding machines against each other.
std::string online_set_digest_lines();
// Payloads and their bytes sent so far, for the figures.
std::uint64_t online_set_bytes_sent();
std::uint64_t online_set_payloads_sent();

// The start payloads' settings put together, as every machine does.
set_settings combined_settings(const set_settings& host, const set_settings& guest);

}  // namespace online
