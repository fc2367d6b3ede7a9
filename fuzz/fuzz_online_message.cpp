// Any bytes as what the broker hands a player: a run of messages, each a
// 16-bit big-endian length and that many bytes, read in turn by one reader
// that trusts both players' keys, each also tried as a handshake record, and
// each handed to a host's session and a watcher's as if it came on the
// guest's data topic, on the watchers' request topic and on the records'.
// Nothing may crash, the reader's counts must add up, and the sessions give
// out only the guest's payloads, each once.
#include <cstddef>
#include <cstdint>
#include <deque>

#include "hosts/online/online_envelope.h"
#include "hosts/online/online_session.h"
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

// Hands the session what the input holds, on a clock that moves a little at each poll.
class input_link final : public online::message_link {
 public:
  std::deque<online::link_message> queue;
  online::link_clock::time_point at = online::link_clock::time_point{} + std::chrono::hours(1000);
  void subscribe(std::string) override {}
  bool publish(std::string, online::bytes, bool) override { return true; }
  std::vector<online::link_message> poll(online::link_clock::time_point deadline) override {
    std::vector<online::link_message> out;
    if (!queue.empty()) {
      out.push_back(std::move(queue.front()));
      queue.pop_front();
    }
    at = std::max(at + std::chrono::milliseconds(7), std::min(deadline, at + std::chrono::milliseconds(50)));
    return out;
  }
  bool connected() const override { return true; }
  std::uint32_t connections() const override { return 1; }
};

online::bound_match bound(online::match_role role, const online::key_pair& host, const online::key_pair& guest) {
  online::bound_match match;
  match.match_id = "FUZZ0000";
  match.role = role;
  match.own = host;
  match.host_key = host.public_half;
  match.guest_key = guest.public_half;
  match.watch_nonce = "FUZZWATCHER00000";
  return match;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const online::key_pair host = seeded(1), guest = seeded(2);
  static const online::match_code code{"FUZZ0000", "ABCDEFGHJKMNPQRSTVWXYZ0123"};
  static const online::watch_code watch = online::watch_code_for(code, host.public_half);
  auto host_link = std::make_unique<input_link>(), watch_link = std::make_unique<input_link>();
  input_link &to_host = *host_link, &to_watcher = *watch_link;
  online::session_timing timing;
  timing.now = [&to_host] { return to_host.at; };
  online::session host_session(std::move(host_link), bound(online::match_role::host, host, guest), timing);
  timing.now = [&to_watcher] { return to_watcher.at; };
  online::session watcher(std::move(watch_link), bound(online::match_role::watcher, host, guest), timing);
  const std::string prefix = online::topic_prefix(code.match_id);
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
      check(read->kind != online::kind::hello && read->kind != online::kind::join &&
            read->kind != online::kind::welcome);
      if (read->kind == online::kind::data) ++data_accepted;
    }
    if (auto key = online::check_hello(message, code)) check(*key == host.public_half);
    if (auto key = online::check_hello(message, watch)) check(*key == host.public_half);
    online::check_join(message, code, host.public_half);
    online::check_welcome(message, code.match_id, host.public_half);
    const online::bytes copy(message.begin(), message.end());
    for (const char* leaf : {"/guest/data", "/want", "/guest/join", "/host/hello", "/host/data"}) {
      to_host.queue.push_back({prefix + leaf, copy, false});
      to_watcher.queue.push_back({prefix + leaf, copy, false});
    }
  }
  std::size_t from_guest = 0, watched = 0;
  for (int turn = 0; turn < 10000 && !(to_host.queue.empty() && to_watcher.queue.empty()); ++turn) {
    for (const online::peer_payload& p : host_session.receive(to_host.at + std::chrono::milliseconds(20))) {
      check(p.from == online::match_role::guest && p.payload.size() <= online::max_payload);
      ++from_guest;
    }
    for (const online::peer_payload& p : watcher.receive(to_watcher.at + std::chrono::milliseconds(20))) {
      check(p.from != online::match_role::watcher && p.payload.size() <= online::max_payload);
      ++watched;
    }
  }
  check(from_guest <= messages && watched <= 2 * messages);
  host_session.leave();
  const online::reader_counts& counts = reader.counts();
  check(counts.accepted + counts.dropped() == messages);
  check(reader.expected(online::role::host) + reader.expected(online::role::guest) == 2 + data_accepted);
  return 0;
}
