// Payload latency of an online session over a loopback mosquitto (started
// here by scripts/online.sh on free ports, stopped by its pid), and what a
// payload costs on the wire. Host and guest run in threads of one process,
// each sending a payload every --every ms and reading the other's: a
// payload carries its sending time, so the latency is its arrival's less
// that, on the one clock.
// Usage: online_bench [--payloads N] [--size BYTES] [--every MS]
#include <algorithm>
#include <cstring>
#include <future>
#include <iostream>
#include <thread>

#include "hosts/online/match_session.h"
#include "hosts/online/online_session.h"
#include "hosts_online/local_broker.h"

namespace {

using clock_type = online::peer_stream::clock;
using namespace std::chrono_literals;

struct side_result {
  std::vector<double> latency_ms;
  online::session_counts counts;
};

online::bytes stamped(std::size_t size) {
  online::bytes out(std::max<std::size_t>(size, 8), 0x5a);
  const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(clock_type::now().time_since_epoch()).count();
  std::memcpy(out.data(), &ns, 8);
  return out;
}

// Sends its payloads and reads the other's, then serves the other until it has had all of its own.
side_result play(online::peer_stream& me, int payloads, std::size_t size, std::chrono::milliseconds every,
                 std::atomic<int>& done) {
  side_result result;
  auto take = [&](std::vector<online::peer_payload> got) {
    const auto now = clock_type::now();
    for (const online::peer_payload& p : got) {
      long long ns = 0;
      std::memcpy(&ns, p.payload.data(), 8);
      const auto sent = clock_type::time_point(std::chrono::nanoseconds(ns));
      result.latency_ms.push_back(std::chrono::duration<double, std::milli>(now - sent).count());
    }
  };
  auto next = clock_type::now();
  for (int n = 0; n < payloads; ++n) {
    me.send(stamped(size));
    next += every;
    while (clock_type::now() < next) take(me.receive(next));
  }
  const auto give_up = clock_type::now() + 30s;
  while (static_cast<int>(result.latency_ms.size()) < payloads && clock_type::now() < give_up)
    take(me.receive(clock_type::now() + 50ms));
  ++done;
  while (done.load() < 2 && clock_type::now() < give_up) take(me.receive(clock_type::now() + 50ms));
  result.counts = dynamic_cast<online::session&>(me).counts();
  return result;
}

double percentile(std::vector<double> values, double p) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

}  // namespace

int main(int argc, char** argv) {
  int payloads = 1000;
  std::size_t size = 64;
  int every_ms = 10;
  for (int i = 1; i + 1 < argc; i += 2) {
    const std::string option = argv[i];
    if (option == "--payloads")
      payloads = std::max(1, std::atoi(argv[i + 1]));
    else if (option == "--size")
      size = static_cast<std::size_t>(std::clamp(std::atoi(argv[i + 1]), 8, 4096));
    else if (option == "--every")
      every_ms = std::max(0, std::atoi(argv[i + 1]));
  }
  online::testing::broker server;
  if (!server.start()) {
    std::cerr << "online_bench: mosquitto did not start\n";
    return 1;
  }
  online::match_options options;
  options.broker_url = server.url();
  std::promise<online::match_codes> told;
  std::unique_ptr<online::peer_stream> host, guest;
  std::string failure;
  std::atomic<bool> give_up{false};
  std::thread host_side([&] {
    bool once = false;
    std::string host_failure;
    host = online::host_match(
        options,
        [&](const online::match_codes& codes) {
          if (!once) told.set_value(codes);
          once = true;
        },
        [&] { return give_up.load(); }, host_failure);
    if (!once) told.set_value({});
  });
  auto codes = told.get_future();
  if (codes.wait_for(20s) == std::future_status::ready) {
    const std::string code = codes.get().match_code;
    if (!code.empty())
      guest = online::join_match(
          options, code, [] { return false; }, failure);
  }
  if (!guest) give_up = true;
  host_side.join();
  if (!host || !guest) {
    std::cerr << "online_bench: no match: " << failure << "\n";
    return 1;
  }

  std::atomic<int> done{0};
  side_result at_host, at_guest;
  std::thread guest_side([&] { at_guest = play(*guest, payloads, size, std::chrono::milliseconds(every_ms), done); });
  at_host = play(*host, payloads, size, std::chrono::milliseconds(every_ms), done);
  guest_side.join();

  std::vector<double> all = at_host.latency_ms;
  all.insert(all.end(), at_guest.latency_ms.begin(), at_guest.latency_ms.end());
  const double sent = 2.0 * payloads;
  const std::uint64_t messages = at_host.counts.published + at_guest.counts.published;
  const std::uint64_t bytes = at_host.counts.published_bytes + at_guest.counts.published_bytes;
  // A QoS 1 PUBLISH: a fixed header of 1 byte and 1 or 2 of length, the
  // topic's 2-byte length, a 2-byte packet id; and a 4-byte PUBACK back.
  const double mqtt = static_cast<double>(bytes) + static_cast<double>(messages) * (1 + 2 + 2 + 2 + 4);
  std::cout << "online session over loopback mosquitto: " << payloads << " payloads each way, " << size
            << " bytes, one every " << every_ms << " ms\n";
  std::cout << "| figure | value |\n|---|---|\n";
  std::cout << "| payloads arrived | " << all.size() << " of " << sent << " |\n";
  std::cout << "| latency, median | " << percentile(all, 0.5) << " ms |\n";
  std::cout << "| latency, p95 | " << percentile(all, 0.95) << " ms |\n";
  std::cout << "| latency, max | " << percentile(all, 1.0) << " ms |\n";
  std::cout << "| a data message (envelope) | " << online::min_message + size << " bytes |\n";
  std::cout << "| messages published per payload (data, acks, beats) | " << static_cast<double>(messages) / sent
            << " |\n";
  std::cout << "| bytes published per payload (envelopes and topics) | " << static_cast<double>(bytes) / sent << " |\n";
  std::cout << "| MQTT bytes per payload, client to broker | " << mqtt / sent << " |\n";
  std::cout << "| MQTT bytes per payload, both legs | " << 2 * mqtt / sent << " |\n";
  std::cout << "| resent | " << at_host.counts.resent + at_guest.counts.resent << " |\n";
  return static_cast<double>(all.size()) == sent ? 0 : 1;
}
