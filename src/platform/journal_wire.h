// The payloads of a live set (journal.h): what one machine sends the others,
// inside the online envelope's payload and within its bound. Laid out in
// docs/online-play.md. Reading is bounded and checked like a replay file's:
// anything that does not read is refused with a reason, never trusted.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/journal.h"

// 1: the first layout. A payload of another version is refused.
inline constexpr int live_payload_version = 1;
inline constexpr std::size_t largest_live_payload = 4096;

enum class live_payload_kind : std::uint8_t {
  start = 1,    // the sender's header: the host's rules the set, a guest's says what it plays
  entries = 2,  // a batch of entries, how far the sender's input is final, its share of the clock
  end = 3,      // the sender ends its part of the set, and why
};

struct live_payload {
  live_payload_kind kind = live_payload_kind::entries;
  journal_header header;  // start
  live_batch batch;       // entries
  std::string reason;     // end
};

std::string encode_live_start(const journal_header& header);
std::string encode_live_end(const std::string& reason);
// A batch in as few payloads as hold it, each within the bound; the last
// carries how far the input is final. Empty when an entry alone would not
// fit (a shared file too large to send).
std::vector<std::string> encode_live_entries(const live_batch& batch);

// False with the reason when the payload does not read.
bool decode_live_payload(const std::string& bytes, live_payload& payload, std::string& problem);
