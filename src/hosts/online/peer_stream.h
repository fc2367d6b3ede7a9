// An online set as the game's side of it sees the network: payloads to the
// other machines of the match and from them, in order, each once, and
// whether the other player is there. The session over the broker
// (handshake, numbering, resends, heartbeats) implements it; tests drive the
// game through simpler ones.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "hosts/online/online_crypto.h"

namespace online {

enum class match_role : std::uint8_t { host = 1, guest = 2, watcher = 3 };

// The other player as this machine knows it.
enum class peer_state : std::uint8_t {
  present,  // heard from within the heartbeat's bound
  absent,   // not heard from for a while: the set waits for them
  gone,     // left for good (ended the set, or absent past the timeout)
};

struct peer_payload {
  match_role from = match_role::host;
  bytes payload;
};

class peer_stream {
 public:
  using clock = std::chrono::steady_clock;
  virtual ~peer_stream() = default;
  virtual match_role role() const = 0;
  // To every other machine of the match; kept and sent again until the
  // other player has it, across lost connections.
  virtual void send(bytes payload) = 0;
  // What the other machines sent, in the order each sent it, each once,
  // waiting until the deadline for something to come; never spins. A
  // watcher gets both players' payloads, tagged.
  virtual std::vector<peer_payload> receive(clock::time_point deadline) = 0;
  virtual peer_state other_state() const = 0;
  // Whether the other player has every payload this machine sent.
  virtual bool other_has_everything() const = 0;
  // While other_state() is absent: since when.
  virtual clock::time_point absent_since() const = 0;
  // Ends this machine's part of the match; the others are told (gone).
  virtual void leave() = 0;
  // Why the match cannot go on, in one line for the player ("" while it can).
  virtual std::string trouble() const = 0;
};

}  // namespace online
