// Any bytes as what the broker hands a player: a run of messages, each a
// 16-bit big-endian length and that many bytes, read in turn by one reader
// that trusts both players' keys, and each also tried as a handshake record.
// Nothing may crash, and the reader's counts must add up.
#include <cstddef>
#include <cstdint>

#include "hosts/online/online_envelope.h"
#include "hosts/online/online_trust.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

// The keys the seeds were made with (fuzz/corpus/fuzz_online_message/).
online::key_pair seeded(std::uint8_t n) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(n);
  return online::key_pair_from_seed(seed);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const online::key_pair host = seeded(1), guest = seeded(2);
  static const online::match_code code{"FUZZ0000", "ABCDEFGHJKMNPQRSTVWXYZ0123"};
  static const online::watch_code watch = online::watch_code_for(code, host.public_half);
  online::envelope_reader reader(code.match_id);
  reader.trust(online::role::host, host.public_half);
  reader.trust(online::role::guest, guest.public_half);
  std::uint64_t messages = 0, data_accepted = 0;
  std::size_t at = 0;
  while (at + 2 <= size) {
    std::size_t length = (std::size_t{data[at]} << 8) | data[at + 1];
    at += 2;
    if (length > size - at) length = size - at;
    online::byte_view message(data + at, length);
    at += length;
    ++messages;
    if (auto read = reader.read(message)) {
      check(read->payload.size() <= online::max_payload);
      check(read->kind == online::kind::data || read->kind == online::kind::gone);
      if (read->kind == online::kind::data) ++data_accepted;
    }
    if (auto key = online::check_hello(message, code)) check(*key == host.public_half);
    if (auto key = online::check_hello(message, watch)) check(*key == host.public_half);
    online::check_join(message, code, host.public_half);
    online::check_welcome(message, code.match_id, host.public_half);
  }
  const online::reader_counts& counts = reader.counts();
  check(counts.accepted + counts.dropped() == messages);
  check(reader.expected(online::role::host) + reader.expected(online::role::guest) == 2 + data_accepted);
  return 0;
}
