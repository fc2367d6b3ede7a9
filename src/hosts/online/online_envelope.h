// The one shape of every online message, and the reader that lets through
// only what the match's keys signed, in order, once.
//
//   0  version (1)            1  kind      2  sender role   3  reserved (0)
//   4  sequence, 32 bits big-endian
//   8  payload length, 16 bits big-endian (at most max_payload)
//  10  payload               10+n  Ed25519 signature (64 bytes)
//
// The signature covers a context string, the match id and every byte before
// it, so a message of one match is worth nothing in another.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "hosts/online/online_crypto.h"

namespace online {

inline constexpr std::uint8_t protocol_version = 1;
inline constexpr std::size_t max_payload = 4096;
inline constexpr std::size_t header_size = 10;
inline constexpr std::size_t signature_size = 64;
inline constexpr std::size_t min_message = header_size + signature_size;
inline constexpr std::size_t max_message = min_message + max_payload;

enum class kind : std::uint8_t {
  hello = 1,    // the host's key, bound to the secret (retained)
  join = 2,     // the guest's key, bound to the secret and the host's key
  welcome = 3,  // the host's signature on the guest's key (retained)
  data = 4,     // the set itself: sequence 1, 2, 3 ... from each sender
  gone = 5,     // a last will: its sequence counts the sender's connections
  // The session's own, numbered 1, 2, 3 ... in one count per sender apart
  // from the data's, so that an old one said again is dropped.
  ack = 6,     // what the sender has of the other's data; sent at least every beat, so it is the heartbeat too
  resend = 7,  // a gap: the other's data from a sequence on, again
  leave = 8,   // the sender ends its part of the match
};
inline constexpr std::uint8_t last_kind = 8;

enum class role : std::uint8_t { host = 1, guest = 2 };

struct envelope {
  std::uint8_t version = protocol_version;
  online::kind kind = kind::data;
  online::role sender = role::host;
  std::uint32_t sequence = 0;
  bytes payload;
};

// The message, signed with the sender's key; nothing when the payload is over max_payload.
bytes seal(const envelope& message, std::string_view match_id, const key_pair& keys);

enum class read_problem { none, oversized, malformed, version };
// The envelope's fields when the shape is right (not the signature: that
// needs the sender's key). problem says why not.
std::optional<envelope> unpack(byte_view message, read_problem* problem = nullptr);
bool signed_by(byte_view message, std::string_view match_id, const public_key& key);

// Why the reader dropped what it dropped.
struct reader_counts {
  std::uint64_t accepted = 0;
  std::uint64_t oversized = 0;
  std::uint64_t malformed = 0;     // too short, lengths that disagree, a reserved bit, an unknown kind or role
  std::uint64_t version = 0;       // another protocol version
  std::uint64_t sender = 0;        // a role this reader takes nothing from, or a kind it does not read
  std::uint64_t signature = 0;     // not signed by the key of the role it names
  std::uint64_t replayed = 0;      // a sequence seen before
  std::uint64_t out_of_order = 0;  // a sequence ahead of the next one expected
  std::uint64_t dropped() const {
    return oversized + malformed + version + sender + signature + replayed + out_of_order;
  }
};

// Reads a match's data, gone, ack, resend and leave messages from the roles
// whose keys it was given. Data must come 1, 2, 3 ... from each sender; a gone
// must be newer than the last from its sender, and so must an ack, resend or
// leave in their own count.
class envelope_reader {
 public:
  explicit envelope_reader(std::string match_id) : match_id_(std::move(match_id)) {}
  void trust(role sender, const public_key& key);

  std::optional<envelope> read(byte_view message);
  const reader_counts& counts() const { return counts_; }
  // The sequence the next data message from sender must have.
  std::uint32_t expected(role sender) const { return senders_[index(sender)].next_data; }

 private:
  struct sender_state {
    bool trusted = false;
    public_key key{};
    std::uint32_t next_data = 1;
    std::uint32_t last_gone = 0;
    std::uint32_t last_control = 0;
  };
  static std::size_t index(role sender) { return sender == role::host ? 0 : 1; }

  std::string match_id_;
  std::array<sender_state, 2> senders_{};
  reader_counts counts_;
};

}  // namespace online
