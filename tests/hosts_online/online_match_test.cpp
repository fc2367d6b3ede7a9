// Matches hosted, joined and watched through a mosquitto of the test's own:
// a few hundred payloads both ways across a broker restart, a watcher who
// comes late, a player killed, and a stranger on the match's topics.
// Skipped where mosquitto is not installed.
#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>

#include <atomic>
#include <future>

#include "hosts/online/match_session.h"
#include "hosts/online/online_session.h"
#include "hosts/online/online_trust.h"
#include "hosts_online/local_broker.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using testing::broker;
using testing::processor_seconds;
using clock_type = peer_stream::clock;

// Length, filler and the first two bytes all follow from n, so a lost, swapped or repeated payload
// does not compare equal to the one expected. For n = 300: 8 + 0 bytes, filled with 3900 mod 256 =
// 60, beginning 0x2c, 0x01. The length of at least 8 leaves room for both number bytes.
bytes numbered(std::uint32_t n) {
  bytes out(8 + n % 100, static_cast<std::uint8_t>(n * 13));
  out[0] = static_cast<std::uint8_t>(n);
  out[1] = static_cast<std::uint8_t>(n >> 8);
  return out;
}

void expect_numbered(const std::vector<bytes>& got, std::uint32_t count, const char* what) {
  // Fatal, because the loop below would index past the end of a shorter vector. It leaves this
  // helper only; the calling test goes on.
  ASSERT_EQ(got.size(), count) << what;
  for (std::uint32_t n = 1; n <= count; ++n) EXPECT_EQ(got[n - 1], numbered(n)) << what << ": payload " << n;
}

// The counters are not part of peer_stream. The cast to a reference throws if the stream is
// something other than a session.
session& session_of(peer_stream& stream) { return dynamic_cast<session&>(stream); }

class online_match : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!testing::have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    ASSERT_TRUE(server.start()) << "scripts/online.sh could not start mosquitto";
    options.broker_url = server.url();
    // Much longer than the broker is away in the restart test, so that neither player gives the
    // other up there. The test that kills a player sets its own, shorter value.
    options.absent_timeout = 20s;
  }

  // The host waits in a thread of its own until the guest, here, has joined.
  bool start_players() {
    // Brings the codes from the host's thread to this one, which cannot join without them.
    std::promise<match_codes> told;
    std::atomic<bool> give_up{false};
    std::string host_failure, guest_failure;
    std::thread host_side([&] {
      bool once = false;
      host = host_match(
          options,
          [&](const match_codes& c) {
            // A promise takes one value and throws on a second, so a repeated call must not reach
            // it.
            if (!once) told.set_value(c);
            once = true;
          },
          [&] { return give_up.load(); }, host_failure);
      // When host_match fails before it has told any codes, the empty ones end the wait below at
      // once rather than after 20 s, and the empty match code skips the join.
      if (!once) told.set_value({});
    });
    auto future = told.get_future();
    if (future.wait_for(20s) == std::future_status::ready) codes = future.get();
    if (!codes.match_code.empty())
      guest = join_match(
          options, codes.match_code, [] { return false; }, guest_failure);
    // Without a guest the host would go on waiting. The flag makes its cancel function return
    // true, so it has to be set before host_side.join(), which would otherwise block. The thread
    // must end in this function in any case, as it uses the local variables by reference; `host`
    // is read only after that.
    if (!guest) give_up = true;
    host_side.join();
    EXPECT_TRUE(host) << host_failure;
    EXPECT_TRUE(guest) << guest_failure;
    return host && guest;
  }

  // Both players' waits, a few milliseconds each.
  void step() {
    // Both players take turns in one thread; a step with nothing to receive lasts about 6 ms.
    for (auto& p : host->receive(clock_type::now() + 3ms)) at_host.push_back(std::move(p.payload));
    for (auto& p : guest->receive(clock_type::now() + 3ms)) at_guest.push_back(std::move(p.payload));
    if (also)  // polled too, so that its own messages go out
      for (auto& m : also->poll(clock_type::now())) also_got.push_back(std::move(m));
  }
  bool run_until(const std::function<bool()>& done, std::chrono::seconds limit = 30s) {
    // done() is asked before the first step and once more at the end, so the answer is also right
    // when the last step met the condition just as the time ran out.
    for (auto give_up = clock_type::now() + limit; !done() && clock_type::now() < give_up;) step();
    return done();
  }

  // Declared first and therefore destroyed last: the players' links are gone before their broker
  // is.
  broker server;
  match_options options;
  match_codes codes;
  std::unique_ptr<peer_stream> host, guest;
  std::vector<bytes> at_host, at_guest;
  // Not owned. It points to a link that lives in the test's body, so step() may be called only
  // while that link exists.
  message_link* also = nullptr;
  std::vector<link_message> also_got;
};

TEST_F(online_match, a_set_goes_through_a_broker_restart_and_a_late_watcher_gets_it_all) {
  ASSERT_TRUE(start_players());
  EXPECT_EQ(host->role(), match_role::host);
  EXPECT_EQ(guest->role(), match_role::guest);
  constexpr std::uint32_t count = 300;
  for (std::uint32_t n = 1; n <= count; ++n) {
    host->send(numbered(n));
    guest->send(numbered(n));
    step();
    // After payload 150 of 300, so there is traffic before, during and after the broker's absence.
    if (n == count / 2) {
      server.stop();
      for (int i = 0; i < 50; ++i) step();  // sent while the broker is away
      ASSERT_TRUE(server.start());
    }
  }
  // At least `count`, not exactly: a payload delivered twice ends the wait too, and the size check
  // below then reports it.
  ASSERT_TRUE(run_until([&] { return at_host.size() >= count && at_guest.size() >= count; }));
  expect_numbered(at_guest, count, "the host's, at the guest");
  expect_numbered(at_host, count, "the guest's, at the host");

  std::string failure;
  // The watcher comes when all 600 payloads have already been delivered, so it depends on the
  // players to send them again.
  auto watcher = watch_match(
      options, codes.watch_code, [] { return false; }, failure);
  ASSERT_TRUE(watcher) << failure;
  std::vector<bytes> from_host, from_guest;
  const auto give_up = clock_type::now() + 30s;
  while (from_host.size() + from_guest.size() < 2 * count && clock_type::now() < give_up) {
    // The players must go on taking turns here, because it is they who answer the watcher's
    // requests.
    step();
    for (auto& p : watcher->receive(clock_type::now() + 3ms))
      (p.from == match_role::host ? from_host : from_guest).push_back(std::move(p.payload));
  }
  expect_numbered(from_host, count, "the host's, watched");
  expect_numbered(from_guest, count, "the guest's, watched");
  // Neither the broker's restart nor the repeats it causes may count as bad messages or leave a
  // player marked absent.
  for (peer_stream* side : {host.get(), guest.get(), watcher.get()}) {
    EXPECT_EQ(side->trouble(), "");
    EXPECT_EQ(side->other_state(), peer_state::present);
    EXPECT_EQ(session_of(*side).counts().bad(), 0u);
  }
  // The guest has confirmed everything up to the last payload, those sent without a broker
  // included.
  EXPECT_EQ(session_of(*host).acknowledged(), count);
}

// The guest is a separate process, since only a process can be killed with no chance to say
// goodbye. One pipe brings it the match code, the other tells the test that it has joined.
TEST_F(online_match, a_killed_player_is_gone_within_the_timeout_and_waiting_for_it_costs_nothing) {
  options.absent_timeout = 3s;
  int code_pipe[2], joined_pipe[2];
  ASSERT_EQ(pipe(code_pipe), 0);
  ASSERT_EQ(pipe(joined_pipe), 0);
  // Forked before either player exists, so the child inherits no connection of the host's.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The guest: joins, then plays on until it is killed (or 30 s).
    char text[64] = {};
    // Blocks until the host's callback below has written the code.
    const ssize_t got = read(code_pipe[0], text, sizeof text - 1);
    std::string failure;
    auto me = got > 0 ? join_match(
                            options, std::string(text, static_cast<std::size_t>(got)), [] { return false; }, failure)
                      : nullptr;
    // _exit and not exit or return: the child holds copies of the fixture and of the test runner,
    // and their clean-up belongs to the parent.
    if (!me) _exit(1);
    if (write(joined_pipe[1], "J", 1) != 1) _exit(1);
    for (auto end = clock_type::now() + 30s; clock_type::now() < end;) me->receive(clock_type::now() + 100ms);
    _exit(0);
  }
  std::string failure;
  const auto give_up = clock_type::now() + 20s;
  host = host_match(
      options,
      [&](const match_codes& c) {
        EXPECT_EQ(write(code_pipe[1], c.match_code.data(), c.match_code.size()),
                  static_cast<ssize_t>(c.match_code.size()));
      },
      [&] { return clock_type::now() > give_up; }, failure);
  pollfd joined{joined_pipe[0], POLLIN, 0};
  // That the host has bound its guest does not yet show that join_match has returned in the child;
  // the byte in the pipe does. The wait for it is limited to 10 s.
  const bool guest_joined = host && poll(&joined, 1, 10000) == 1;
  // Done ahead of the assertions, which leave the test when they fail and would otherwise leave
  // the child running.
  if (!guest_joined) kill(child, SIGKILL);
  int status = 0;
  if (!guest_joined) waitpid(child, &status, 0);
  ASSERT_TRUE(host) << failure;
  ASSERT_TRUE(guest_joined);
  // A second of ordinary play first, so that the absence seen later is known to come from the
  // kill.
  for (auto until = clock_type::now() + 1s; clock_type::now() < until;) host->receive(until);
  EXPECT_EQ(host->other_state(), peer_state::present);

  kill(child, SIGKILL);
  ASSERT_EQ(waitpid(child, &status, 0), child);
  // Taken after waitpid, when the process has certainly ended.
  const auto killed = clock_type::now();
  const double before = processor_seconds();
  bool absent_first = false;
  // The 10 s are only a stop for the loop; the limit that counts, 3 s + 1 s, is checked below.
  while (host->other_state() != peer_state::gone && clock_type::now() < killed + 10s) {
    absent_first = absent_first || host->other_state() == peer_state::absent;
    // With waits this long a sound implementation sleeps nearly all the time; one that spins
    // inside receive() shows up in the processor time compared below.
    host->receive(clock_type::now() + 500ms);
  }
  const auto waited = clock_type::now() - killed;
  EXPECT_EQ(host->other_state(), peer_state::gone);
  EXPECT_TRUE(absent_first);
  EXPECT_LE(waited, options.absent_timeout + 1s);
  EXPECT_EQ(host->trouble(), "The other player was not heard from for 3 s.");
  EXPECT_LT(processor_seconds() - before, 0.25) << "over " << std::chrono::duration<double>(waited).count() << " s";
  for (int fd : {code_pipe[0], code_pipe[1], joined_pipe[0], joined_pipe[1]}) close(fd);
}

TEST_F(online_match, a_stranger_with_the_topics_but_not_the_secret_changes_nothing) {
  ASSERT_TRUE(start_players());
  auto code = parse_match_code(codes.match_code);
  ASSERT_TRUE(code);
  const std::string& id = code->match_id;
  auto stranger = server.client("cx-" + id + "-stranger");
  // The wildcard covers every topic of the match, so the stranger sees all that the two players
  // say.
  stranger->subscribe(topic_prefix(id) + "/#");
  also = stranger.get();
  // The stranger has to be connected before the payloads go out, or there would be little for it
  // to repeat later.
  for (auto until = clock_type::now() + 10s; !stranger->connected() && clock_type::now() < until;) step();
  for (std::uint32_t n = 1; n <= 5; ++n) {
    host->send(numbered(n));
    guest->send(numbered(n));
  }
  ASSERT_TRUE(run_until([&] { return at_host.size() == 5 && at_guest.size() == 5; }));
  for (auto until = clock_type::now() + 500ms; clock_type::now() < until;) step();
  // A copy, because also_got keeps growing with each step while the stranger sends.
  const std::vector<link_message> seen = also_got;
  ASSERT_GT(seen.size(), 10u);

  const key_pair own = new_key_pair();
  match_code guessed = *code;
  // The match id is right and the secret wrong, which is the position of somebody who knows the
  // topics alone.
  guessed.secret = new_match_code().secret;
  auto send = [&](const std::string& to, bytes message) { ASSERT_TRUE(stranger->publish(to, std::move(message))); };
  // To join, to move as either player, to say its own acks and farewells.
  public_key host_key{};  // anyone on the broker reads it off the hello
  for (const link_message& m : seen)
    if (m.topic == topic(id, role::host, hello_leaf))
      std::copy_n(m.payload.begin() + header_size, 32, host_key.begin());
  send(topic(id, role::guest, join_leaf), make_join(guessed, host_key, own));
  // Numbering starts at 6, the next one each side expects after five payloads, so that the number
  // gives no reason to drop the forged ones. The rounds make 10 × 2 × 2 = 40 messages.
  for (std::uint32_t n = 6; n < 16; ++n)
    for (role who : {role::host, role::guest}) {
      send(topic(id, who, data_leaf), seal({protocol_version, kind::data, who, n, {0xee}}, id, own));
      send(topic(id, who, data_leaf), seal({protocol_version, kind::leave, who, 1000 + n, {}}, id, own));
    }
  // Everything it saw, again.
  for (int round = 0; round < 3; ++round)
    for (const link_message& m : seen) send(m.topic, m.payload);
  // A bounded flood: noise, over-long and other versions' messages, and requests for the archive.
  for (int n = 0; n < 300; ++n) {
    // Every third message is longer than max_message, the others have 20 to 219 bytes. Even rounds
    // carry the right version byte and must fail on something else; odd ones carry 2 and are
    // counted as another version's.
    bytes noise(static_cast<std::size_t>(n % 3 == 0 ? max_message + 1 + n : 20 + n % 200));
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random_below(256));
    noise[0] = static_cast<std::uint8_t>(n % 2 == 0 ? protocol_version : 2);
    send(topic(id, n % 2 == 0 ? role::host : role::guest, data_leaf), noise);
  }
  for (int n = 0; n < 50; ++n) {
    // A request of 25 bytes: a first byte of 1, the nonce, then zeros. Each has a new nonce, so
    // they look like 50 different watchers and run into the limit on requests.
    bytes want{1};
    const std::string nonce = new_watch_nonce();
    want.insert(want.end(), nonce.begin(), nonce.end());
    want.resize(25, 0);
    send(want_topic(id), want);
  }
  // Its moves, farewells and noise at least; then a second for the rest.
  ASSERT_TRUE(run_until([&] {
    // 340 is the 40 forged messages plus the 300 of noise.
    return session_of(*host).counts().reader.dropped() + session_of(*guest).counts().reader.dropped() >= 340;
  }));
  for (auto until = clock_type::now() + 1s; clock_type::now() < until;) step();

  // The players go on as if it had not been there.
  host->send(numbered(6));
  guest->send(numbered(6));
  ASSERT_TRUE(run_until([&] { return at_host.size() >= 6 && at_guest.size() >= 6; }));
  // A few more turns, so that a payload too many would have arrived before the sizes are compared.
  for (int i = 0; i < 20; ++i) step();
  expect_numbered(at_guest, 6, "the host's, at the guest");
  expect_numbered(at_host, 6, "the guest's, at the host");
  for (peer_stream* side : {host.get(), guest.get()}) {
    EXPECT_EQ(side->other_state(), peer_state::present);
    EXPECT_EQ(side->trouble(), "");
  }
  const session_counts& h = session_of(*host).counts();
  const session_counts& g = session_of(*guest).counts();
  // One counter for each thing the stranger tried. Each must have grown, which shows that the
  // message arrived and was dropped for the reason meant, not lost on the way.
  struct reason {
    const char* what;
    std::uint64_t count;
  } reasons[] = {
      {"its join", h.foreign_records},
      {"its moves and farewells", h.reader.signature + g.reader.signature},
      {"what it said again", h.reader.replayed + g.reader.replayed},
      {"its noise", h.reader.malformed + g.reader.malformed},
      {"its over-long messages", h.reader.oversized + g.reader.oversized},
      {"another version's", h.reader.version + g.reader.version},
      {"its requests", h.limited_requests},
  };
  for (const reason& r : reasons) EXPECT_GT(r.count, 0u) << r.what;
}

}  // namespace
}  // namespace online
