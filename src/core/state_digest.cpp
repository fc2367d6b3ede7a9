/*
 * Folds the shared game state into one 64-bit number, byte by byte, and notes it in the journal.
 * Every value passes through the same running hash, so the order of the fields is part of the
 * result: moving, adding or dropping one changes the digest.
 */
#include "core/state_digest.h"

#include <cstring>
#include <string>

#include "core/game_state.h"
#include "platform/devices.h"
#include "platform/journal.h"

namespace {

// FNV-1a, 64 bits: plain integer arithmetic, the same on every machine.
struct digest {
  std::uint64_t h = 0xCBF29CE484222325ull;
  void byte(std::uint8_t b) {
    h ^= b;
    h *= 0x100000001B3ull;
  }
  // Feeds eight bytes, lowest first, by shifting, so the machine's own byte order does not matter:
  // 258 goes in as 2, 1 and six zeros.
  void number(std::int64_t v) {
    for (int i = 0; i < 8; ++i) byte(static_cast<std::uint8_t>(static_cast<std::uint64_t>(v) >> (8 * i)));
  }
  // The length goes in first, so that "ab" then "c" differs from "a" then "bc".
  void text(const std::string& s) {
    number(static_cast<std::int64_t>(s.size()));
    for (char c : s) byte(static_cast<std::uint8_t>(c));
  }
  void players(const player_values& v) {
    number(v[1]);
    number(v[2]);
  }
};

}  // namespace

std::uint64_t shared_state_digest() {
  digest d;
  d.text(game.player_name[1]);
  d.text(game.player_name[2]);
  d.number(game.video_mode);
  d.number(game.sound_on);
  d.number(game.game_speed);
  d.number(game.set_number);
  d.number(game.round_number);
  d.players(game.total_kills);
  d.players(game.rounds_won);
  d.players(game.set_rating);
  d.number(game.quit_set);
  d.number(game.current_player);
  d.number(game.round_winner);
  d.players(game.angle);
  d.players(game.speed);
  d.players(game.men_left);
  d.players(game.round_kills);
  d.players(game.gun_x);
  d.players(game.gun_y);
  for (int x = 1; x < static_cast<int>(game.terrain.size()); ++x) d.number(game.terrain[x]);
  d.number(game.wind);
  // The float's bits are copied, not converted, so even a difference in the last binary digit
  // changes the digest.
  std::uint32_t moon = 0;
  std::memcpy(&moon, &game.moon_shadow_offset, sizeof moon);
  d.number(moon);
  d.number(static_cast<std::int64_t>(random_draws()));
  return d.h;
}

void note_state_digest(int round) { journal_digest(game.set_number, round, shared_state_digest(), random_draws()); }
