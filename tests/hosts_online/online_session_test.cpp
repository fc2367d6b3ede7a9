// The session over a broker in memory on a clock the test moves: every
// payload once and in order through loss, duplicates, reordering and a cut;
// the other player present, absent and gone at the right moments; a late
// watcher's archive; the handshakes' repeats and failures; bad input counted.
#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "hosts/online/online_session.h"
#include "hosts/online/online_trust.h"
#include "hosts_online/fake_broker.h"

namespace online {
namespace {

using namespace std::chrono_literals;
using testing::fake_broker;
using testing::fake_clock;
using testing::faults;

// The same n gives the same keys in every run. The host uses 1 and the guest 2; the tests take
// other numbers for outsiders.
key_pair seeded(std::uint8_t n) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(n);
  return key_pair_from_seed(seed);
}

// The payload can be a single byte before the high half of n is added, for instance at n = 40,
// which is why that half is appended and not written to out[1]. For n = 300: 21 bytes of 2100 mod
// 256 = 52, the first replaced by 0x2c, then 0x01.
bytes numbered(std::uint32_t n) {
  bytes out(1 + n % 40, static_cast<std::uint8_t>(n * 7));
  out[0] = static_cast<std::uint8_t>(n);
  out.push_back(static_cast<std::uint8_t>(n >> 8));
  return out;
}

// Two players bound as the handshake leaves them, each on its link of the fake broker.
struct fake_match {
  // Comes before the broker and the sessions, which use it, so it is made first and destroyed
  // last.
  fake_clock clock;
  fake_broker broker;
  match_code code{"FAKE0001", "ABCDEFGHJKMNPQRSTVWXYZ0123"};
  key_pair host_keys = seeded(1), guest_keys = seeded(2);
  session_timing timing;
  std::unique_ptr<session> host, guest;
  std::vector<peer_payload> at_host, at_guest;

  explicit fake_match(std::uint32_t seed = 1, session_timing t = {}) : broker(clock, seed), timing(std::move(t)) {
    // The function holds `this`, and the sessions get copies of it with their timing. A fake_match
    // must therefore stay where it was built, and no session may outlive it.
    timing.now = [this] { return clock.now(); };
  }

  // Builds what a finished handshake would have handed to a session. The keys are seeded and the
  // records made anew on each call, so two calls describe the same match.
  bound_match bound(match_role role) const {
    bound_match b;
    b.match_id = code.match_id;
    b.role = role;
    b.own = role == match_role::guest ? guest_keys : host_keys;
    b.host_key = host_keys.public_half;
    b.guest_key = guest_keys.public_half;
    b.hello = make_hello(code, host_keys);
    b.join = make_join(code, host_keys.public_half, guest_keys);
    b.welcome = make_welcome(code.match_id, host_keys, guest_keys.public_half);
    return b;
  }

  std::unique_ptr<message_link> player_link(role who) {
    const key_pair& keys = who == role::host ? host_keys : guest_keys;
    std::string id = who == role::host ? "host" : "guest";
    // `keys` refers to a member, not to a local, so the will can still be made after this function
    // returns, for as long as the fake_match lives.
    return broker.client(id, topic(code.match_id, who, gone_leaf),
                         [this, who, &keys](std::uint32_t n) { return make_gone(code.match_id, who, n, keys); });
  }

  void start() {
    const std::string& id = code.match_id;
    auto host_link = player_link(role::host);
    host_link->subscribe(topic_prefix(id) + "/guest/#");
    // The host listens to its own hello and welcome too: that is how it notices that somebody has
    // written over them and can put them back.
    host_link->subscribe(topic(id, role::host, hello_leaf));
    host_link->subscribe(topic(id, role::host, welcome_leaf));
    // Both players take watchers' requests, as each of them has payloads a late watcher needs.
    host_link->subscribe(want_topic(id));
    auto guest_link = player_link(role::guest);
    guest_link->subscribe(topic_prefix(id) + "/host/#");
    guest_link->subscribe(want_topic(id));
    bound_match h = bound(match_role::host);
    // Published after all the subscriptions and retained, as the handshake would have left them on
    // the broker.
    broker.publish({topic(id, role::host, hello_leaf), h.hello, true});
    broker.publish({topic(id, role::host, welcome_leaf), h.welcome, true});
    host = std::make_unique<session>(std::move(host_link), h, timing);
    guest = std::make_unique<session>(std::move(guest_link), bound(match_role::guest), timing);
  }

  // The nonce names the topic on which the answers come, so it must be the same in the
  // subscription and in the bound match. This link has no will, since a watcher's going concerns
  // neither player.
  std::unique_ptr<session> watcher(const std::string& nonce = "WATCHER000000000") {
    auto link = broker.client("watcher");
    link->subscribe(topic_prefix(code.match_id) + "/host/#");
    link->subscribe(topic_prefix(code.match_id) + "/guest/#");
    link->subscribe(answer_topic(code.match_id, nonce));
    bound_match w = bound(match_role::watcher);
    w.watch_nonce = nonce;
    return std::make_unique<session>(std::move(link), w, timing);
  }

  // One turn of each player, a few milliseconds of their waits.
  void step() {
    for (auto& p : host->receive(clock.now() + 5ms)) at_host.push_back(std::move(p));
    for (auto& p : guest->receive(clock.now() + 5ms)) at_guest.push_back(std::move(p));
  }
  // The bound counts steps, not time, so a session that gets stuck fails the test instead of
  // hanging it. At up to 10 ms a step, 20000 of them are 200 s of the test's clock.
  bool run_until(const std::function<bool()>& done, int max_steps = 20000) {
    for (int i = 0; i < max_steps && !done(); ++i) step();
    return done();
  }
};

void expect_numbered(const std::vector<peer_payload>& got, std::uint32_t count, match_role from, const char* what) {
  // Fatal, as the loop reads got[n - 1] for each n up to count.
  ASSERT_EQ(got.size(), count) << what;
  for (std::uint32_t n = 1; n <= count; ++n) {
    EXPECT_EQ(got[n - 1].from, from) << what;
    EXPECT_EQ(got[n - 1].payload, numbered(n)) << what << ": payload " << n;
  }
}

// A broker hook that loses data messages `first` to `last` the first time each goes.
std::function<bool(const link_message&)> losing_once(std::uint32_t first, std::uint32_t last) {
  // The hook returns true to let a message through and false to lose it. `seen` lives inside the
  // lambda and knows numbers only, not senders, so it suits tests in which one player alone sends
  // payloads.
  return [first, last, seen = std::set<std::uint32_t>()](const link_message& message) mutable {
    auto unpacked = unpack(message.payload);
    if (!unpacked || unpacked->kind != kind::data || unpacked->sequence < first || unpacked->sequence > last)
      return true;
    // insert() reports true for a number that is new, so the first copy is lost, and false for one
    // already there, so its resend passes.
    return !seen.insert(unpacked->sequence).second;
  };
}

TEST(online_session, every_payload_arrives_once_and_in_order_through_a_bad_network) {
  struct case_ {
    const char* what;
    // As the rows show, the values are the percent lost, the percent duplicated, the delay, and a
    // variation of the delay that lets a later message overtake an earlier one.
    faults network;
    bool cut;
  } cases[] = {
      {"a clean network", {}, false},
      {"a fifth lost", {20, 0, 2ms, 0ms}, false},
      {"a third duplicated", {0, 30, 2ms, 0ms}, false},
      {"reordered", {0, 0, 2ms, 40ms}, false},
      {"all of it, and the guest cut off for 5 s", {10, 10, 5ms, 30ms}, true},
  };
  constexpr std::uint32_t count = 300;
  for (const case_& c : cases) {
    // A fixed seed, so that the same messages are lost in every run.
    fake_match m(7);
    m.start();
    m.broker.set_faults("host", c.network);
    m.broker.set_faults("guest", c.network);
    bool absent_seen = false;
    for (std::uint32_t n = 1; n <= count; ++n) {
      m.host->send(numbered(n));
      m.guest->send(numbered(n));
      m.step();
      // The cut comes after payload 150 and lasts 5 s on the test's clock: long enough for the
      // host to call the guest absent, too short for it to call the guest gone.
      if (c.cut && n == count / 2) {
        m.broker.cut("guest");
        const auto back = m.clock.now() + 5s;
        while (m.clock.now() < back) {
          m.step();
          absent_seen = absent_seen || m.host->other_state() == peer_state::absent;
          ASSERT_NE(m.host->other_state(), peer_state::gone) << c.what;
        }
        m.broker.restore("guest");
      }
    }
    ASSERT_TRUE(m.run_until([&] { return m.at_host.size() >= count && m.at_guest.size() >= count; })) << c.what;
    for (int i = 0; i < 200; ++i) m.step();  // nothing more comes, late copies included
    expect_numbered(m.at_guest, count, match_role::host, c.what);
    expect_numbered(m.at_host, count, match_role::guest, c.what);
    // Delivery alone is not enough: the acks must have come through the same bad network as well.
    EXPECT_EQ(m.host->acknowledged(), count) << c.what;
    EXPECT_EQ(m.guest->acknowledged(), count) << c.what;
    EXPECT_EQ(m.host->other_state(), peer_state::present) << c.what;
    EXPECT_EQ(m.host->trouble(), "") << c.what;
    EXPECT_EQ(absent_seen, c.cut) << c.what;
    // Gaps and copies are the network's doing. They must not count as bad messages, because too
    // many of those stop the set.
    EXPECT_EQ(m.guest->counts().bad() + m.host->counts().bad(), 0u) << c.what;
    // Shows that the loss really took place and was repaired, so the row did not pass on a clean
    // network by mistake.
    if (c.network.loss_percent > 0) {
      EXPECT_GT(m.host->counts().resent, 0u) << c.what;
    }
  }
}

TEST(online_session, a_look_that_does_not_wait_still_takes_what_came) {
  // The machine that drives only looks (a deadline of now) while the other
  // waits: the other's acks must count there, or everything goes again
  // every second, and what the other sends must come.
  fake_match m;
  m.start();
  for (std::uint32_t n = 1; n <= 20; ++n) {
    m.host->send(numbered(n));
    if (n == 10) m.guest->send(numbered(1));
    for (int i = 0; i < 40; ++i) {  // 200 ms between two payloads
      // A deadline of now takes what is there and does not wait. It is the guest's 5 ms that move
      // the clock, 40 × 5 = 200 ms for each payload.
      for (auto& p : m.host->receive(m.clock.now())) m.at_host.push_back(std::move(p));
      for (auto& p : m.guest->receive(m.clock.now() + 5ms)) m.at_guest.push_back(std::move(p));
    }
  }
  expect_numbered(m.at_guest, 20, match_role::host, "at the guest");
  expect_numbered(m.at_host, 1, match_role::guest, "at the host");
  EXPECT_EQ(m.host->acknowledged(), 20u);
  // The run lasts 4 s, several times the second after which unacknowledged payloads go again, so a
  // zero here means that the acks were counted in time.
  EXPECT_EQ(m.host->counts().resent, 0u);
}

TEST(online_session, a_gap_costs_one_round_trip_not_a_timeout) {
  session_timing slow;
  slow.resend_after = 30s;  // so that only the receiver's request can fill the gap
  fake_match m(3, slow);
  m.start();
  // Loses one message, the first data message numbered 2, and lets its resend through.
  m.broker.on_publish = [dropped = false](const link_message& message) mutable {
    auto unpacked = unpack(message.payload);
    if (dropped || !unpacked || unpacked->kind != kind::data || unpacked->sequence != 2) return true;
    dropped = true;
    return false;
  };
  for (std::uint32_t n = 1; n <= 3; ++n) m.host->send(numbered(n));
  const auto sent = m.clock.now();
  ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == 3; }, 200));
  expect_numbered(m.at_guest, 3, match_role::host, "after the resend");
  // Far below the 30 s of resend_after, so the sender's own timer cannot have filled the gap.
  EXPECT_LT(m.clock.now() - sent, 200ms);
  // Only payload 3 came ahead of its turn.
  EXPECT_EQ(m.guest->counts().reader.out_of_order, 1u);
}

// Far more than the receiver holds past a gap went missing (a long cut with
// the sender playing on): one request brings the whole of it back, where
// 64 at a time fell behind a sender that kept adding.
TEST(online_session, a_receiver_far_behind_catches_up_in_a_round_trip) {
  session_timing slow;
  slow.resend_after = 30s;  // only the receiver's requests fill the gap
  fake_match m(4, slow);
  m.start();
  // 1 to 600 are lost at first while 601 to 1000 arrive, so the guest sees 400 payloads beyond the
  // gap before it has a single one it can deliver.
  constexpr std::uint32_t lost = 600, count = 1000;
  m.broker.on_publish = losing_once(1, lost);
  for (std::uint32_t n = 1; n <= count; ++n) m.host->send(numbered(n));
  const auto sent = m.clock.now();
  // Prints how far the guest got if the steps run out.
  ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == count; }, 400)) << m.at_guest.size();
  expect_numbered(m.at_guest, count, match_role::host, "after the resend");
  EXPECT_LT(m.clock.now() - sent, 500ms);
}

// What a player sent while its own link was down goes out as soon as the
// link is back, all of it, also when it sends nothing after.
TEST(online_session, what_was_sent_while_the_link_was_down_goes_out_when_it_is_back) {
  session_timing slow;
  slow.resend_after = 30s;  // no resend of a second's silence
  fake_match m(4, slow);
  m.start();
  m.broker.cut("host");
  // Time for the session to find out that its link is down before it is given anything to send.
  for (int i = 0; i < 20; ++i) m.step();
  constexpr std::uint32_t count = 500;
  // Nothing is sent after the link returns, so the coming back itself has to set these 500 going.
  for (std::uint32_t n = 1; n <= count; ++n) m.host->send(numbered(n));
  m.broker.restore("host");
  const auto back = m.clock.now();
  ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == count; }, 400)) << m.at_guest.size();
  expect_numbered(m.at_guest, count, match_role::host, "after the cut");
  EXPECT_LT(m.clock.now() - back, 200ms);
}

// What the receiver knows was sent but could not hold (too far past a gap),
// with nothing more coming after it (the sender waits for the receiver): it
// asks for it, not waiting for the sender's resend after a second of silence.
TEST(online_session, a_receiver_asks_for_what_it_knows_it_lacks_when_nothing_more_comes) {
  session_timing slow;
  slow.resend_after = 30s;  // only the receiver's requests fill the gap
  fake_match m(4, slow);
  m.start();
  constexpr std::uint32_t count = 700;
  // 1 to 100 arrive, 101 to 200 are lost, and 201 to 700 lie beyond the gap. Filling the gap is
  // then not enough: what the guest could not hold has to be asked for as well, though no new
  // message draws attention to it.
  m.broker.on_publish = losing_once(101, 200);
  for (std::uint32_t n = 1; n <= count; ++n) m.host->send(numbered(n));
  const auto sent = m.clock.now();
  ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == count; }, 400)) << m.at_guest.size();
  expect_numbered(m.at_guest, count, match_role::host, "after the requests");
  EXPECT_LT(m.clock.now() - sent, 500ms);
}

// The same on a slow link, the sender playing on while the receiver catches
// up: the receiver asks again before the answer can have come, and each
// message must go again about once, not once per request (the copies filled
// the link and everything came later still).
TEST(online_session, a_slow_link_carries_each_lost_message_again_about_once) {
  // Default timing here, unlike the tests above, so the sender's own resends count towards the
  // limit as well.
  fake_match m(4);
  m.start();
  // 200 ms in each direction make a round trip of 400 ms, much longer than the time between two
  // payloads below.
  m.broker.set_faults("host", {0, 0, 200ms, 0ms});
  m.broker.set_faults("guest", {0, 0, 200ms, 0ms});
  constexpr std::uint32_t lost = 600, count = 1000;
  m.broker.on_publish = losing_once(1, lost);
  // All 600 go at once and are all lost; the 400 after them keep showing the guest the same gap
  // while the answer is still on its way.
  for (std::uint32_t n = 1; n <= lost; ++n) m.host->send(numbered(n));
  for (std::uint32_t n = lost + 1; n <= count; ++n) {
    m.host->send(numbered(n));
    m.step();  // a few milliseconds apart
  }
  ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == count; }, 2000)) << m.at_guest.size();
  expect_numbered(m.at_guest, count, match_role::host, "after the resends");
  // Each lost message has to go again once, which makes 600; the limit of 750 leaves a quarter for
  // repeats, where answering every request in full would go far beyond it.
  EXPECT_LT(m.host->counts().resent, lost + lost / 4);
}

TEST(online_session, the_other_player_is_absent_then_gone_at_the_right_moments) {
  // With a beat each second and three allowed to be missed, silence turns into absence after about
  // 3 s and into gone after 10 s. The looks at 0.5 s, 5 s and 11 s fall clear of both moments.
  session_timing t;
  t.beat = 1s;
  t.missed_beats = 3;
  t.absent_timeout = 10s;
  enum class how { silent, cut, leave };
  struct case_ {
    const char* what;
    how way;
    // A lost connection shows at once, because the broker publishes the guest's will; plain
    // silence shows only when the beats are missed.
    peer_state at_half_second, at_five_seconds;
    const char* trouble;
  } cases[] = {
      {"no longer heard", how::silent, peer_state::present, peer_state::absent,
       "The other player was not heard from for 10 s."},
      {"its connection lost", how::cut, peer_state::absent, peer_state::absent,
       "The other player was not heard from for 10 s."},
      {"it leaves", how::leave, peer_state::gone, peer_state::gone, "The other player left the set."},
  };
  for (const case_& c : cases) {
    fake_match m(5, t);
    m.start();
    m.host->send(numbered(1));
    // The guest must have been heard from before it falls silent, as the host measures its absence
    // from there.
    ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == 1; }, 100));
    for (int i = 0; i < 20; ++i) m.step();
    const auto last = m.clock.now();
    if (c.way == how::cut) m.broker.cut("guest");
    if (c.way == how::leave) m.guest->leave();
    // Only the host takes turns, so the guest sends nothing, not even beats. The times count from
    // `last`, not from the call before, so the calls have to go forward in time. The loop is there
    // because receive() may return before its deadline.
    auto host_alone_until = [&](std::chrono::milliseconds after) {
      while (m.clock.now() < last + after) m.host->receive(last + after);
      return m.host->other_state();
    };
    EXPECT_EQ(host_alone_until(500ms), c.at_half_second) << c.what;
    EXPECT_EQ(host_alone_until(5s), c.at_five_seconds) << c.what;
    if (c.at_five_seconds == peer_state::absent) {
      // absent_since is the time the guest was last heard, not the time its absence was noticed,
      // and with a beat each second it lies within the second before `last`.
      EXPECT_LE(m.host->absent_since(), last) << c.what;
      EXPECT_GT(m.host->absent_since(), last - 1s) << c.what;
      // Absence alone is no trouble yet; the line comes only when the player is gone.
      EXPECT_EQ(m.host->trouble(), "") << c.what;
    }
    EXPECT_EQ(host_alone_until(11s), peer_state::gone) << c.what;
    EXPECT_EQ(m.host->trouble(), c.trouble) << c.what;
    // Gone is for good, even if it is heard again.
    if (c.way == how::cut) m.broker.restore("guest");
    for (int i = 0; i < 50; ++i) m.step();
    EXPECT_EQ(m.host->other_state(), peer_state::gone) << c.what;
  }
}

TEST(online_session, a_watcher_who_comes_late_gets_every_payload_from_the_first) {
  session_timing t;
  // With 200 payloads from each player, that makes at least four answers a side.
  t.max_answer = 50;  // several requests to catch up
  fake_match m(11, t);
  m.start();
  constexpr std::uint32_t before = 200, after = 20;
  for (std::uint32_t n = 1; n <= before; ++n) {
    m.host->send(numbered(n));
    m.guest->send(numbered(n));
    m.step();
  }
  ASSERT_TRUE(m.run_until([&] { return m.at_host.size() == before && m.at_guest.size() == before; }));
  // Made only now, so none of the first 200 payloads of either side reached it live.
  std::unique_ptr<session> watcher = m.watcher();
  m.broker.set_faults("watcher", {10, 10, 3ms, 20ms});
  std::vector<peer_payload> watched;
  auto watch_step = [&] {
    // The players have to take their turns too, for they answer the watcher's requests.
    m.step();
    for (auto& p : watcher->receive(m.clock.now() + 5ms)) watched.push_back(std::move(p));
  };
  // New payloads arrive while the old ones are still being fetched, so the watcher has to fit both
  // together with nothing twice and nothing missing.
  for (std::uint32_t n = before + 1; n <= before + after; ++n) {
    m.host->send(numbered(n));
    m.guest->send(numbered(n));
    watch_step();
  }
  for (int i = 0; i < 20000 && watched.size() < 2 * (before + after); ++i) watch_step();
  std::vector<peer_payload> from_host, from_guest;
  // The order holds for each sender by itself; how the two mix is not fixed, so they are compared
  // apart.
  for (auto& p : watched) (p.from == match_role::host ? from_host : from_guest).push_back(p);
  expect_numbered(from_host, before + after, match_role::host, "the host's, watched");
  expect_numbered(from_guest, before + after, match_role::guest, "the guest's, watched");
  EXPECT_EQ(watcher->role(), match_role::watcher);
  EXPECT_EQ(watcher->other_state(), peer_state::present);
  // A watcher sends nothing a player reads.
  const std::size_t host_had = m.at_host.size(), guest_had = m.at_guest.size();
  // Must have no effect: a payload from a third party would show in the players' vectors or in
  // their counts of bad messages.
  watcher->send(numbered(1));
  for (int i = 0; i < 100; ++i) watch_step();
  EXPECT_EQ(m.at_host.size(), host_had);
  EXPECT_EQ(m.at_guest.size(), guest_had);
  EXPECT_EQ(m.host->counts().bad() + m.guest->counts().bad(), 0u);
}

TEST(online_session, what_a_stranger_sends_is_dropped_counted_and_in_the_end_stops_the_set) {
  session_timing t;
  // Must be more than the first part of the test sends, which may not stop the set, and less than
  // the 450 messages of the flood at the end.
  t.max_bad = 400;
  fake_match m(13, t);
  m.start();
  const std::string& id = m.code.match_id;
  std::vector<link_message> seen;
  // Subscribed before the first payload, so it holds genuine signed messages to send again.
  auto spy = m.broker.client("stranger");
  spy->subscribe(topic_prefix(id) + "/#");
  for (std::uint32_t n = 1; n <= 5; ++n) {
    m.host->send(numbered(n));
    m.guest->send(numbered(n));
  }
  ASSERT_TRUE(m.run_until([&] { return m.at_host.size() == 5 && m.at_guest.size() == 5; }));
  for (auto& message : spy->poll(m.clock.now())) seen.push_back(message);
  ASSERT_FALSE(seen.empty());

  const key_pair own = seeded(9);
  match_code guessed = m.code;
  // The true secret begins with 'A', so a single character makes the guess wrong.
  guessed.secret[0] = 'Z';
  auto as_stranger = [&](const std::string& to, bytes payload, bool retain = false) {
    m.broker.publish({to, std::move(payload), retain});
  };
  // The numbers go on from the five real payloads, so it is the signature that has to give these
  // away.
  for (std::uint32_t n = 6; n < 10; ++n)
    for (role who : {role::host, role::guest})
      as_stranger(topic(id, who, data_leaf), seal({protocol_version, kind::data, who, n, {0xee}}, id, own));
  as_stranger(topic(id, role::guest, join_leaf), make_join(guessed, m.host_keys.public_half, own));
  as_stranger(topic(id, role::host, hello_leaf), make_hello(guessed, own), true);
  for (const link_message& message : seen) as_stranger(message.topic, message.payload);
  // Three bytes are no request, which here has 25, so this one goes to bad_requests and not to the
  // limit.
  as_stranger(want_topic(id), {1, 2, 3});
  for (int i = 0; i < 20; ++i) {
    bytes want{1};
    // Eight letters and eight digits: starting from 10000000 keeps each nonce at 16 characters,
    // and no two are the same. One byte before it and eight zeros after make 25.
    std::string nonce = "STRANGER" + std::to_string(10000000 + i);
    want.insert(want.end(), nonce.begin(), nonce.end());
    want.resize(25, 0);
    as_stranger(want_topic(id), want);
  }
  for (int i = 0; i < 50; ++i) m.step();
  // Nothing it sent reached a player, and the host put its hello back.
  EXPECT_EQ(m.at_host.size(), 5u);
  EXPECT_EQ(m.at_guest.size(), 5u);
  // bound() makes the hello anew, so the comparison needs the same keys to give the same bytes
  // each time.
  EXPECT_EQ(m.broker.retained_.at(topic(id, role::host, hello_leaf)), m.bound(match_role::host).hello);
  const session_counts& host = m.host->counts();
  const session_counts& guest = m.guest->counts();
  struct reason {
    const char* what;
    std::uint64_t count;
  } reasons[] = {
      {"forged data, at the guest", guest.reader.signature},
      {"forged data, at the host", host.reader.signature},
      {"replayed data and acks, at the guest", guest.reader.replayed},
      {"replayed data and acks, at the host", host.reader.replayed},
      {"a join with a guessed secret, and a hello over the host's", host.foreign_records},
      {"the hello over the host's, at the guest", guest.foreign_records},
      {"a request that does not read", host.bad_requests},
      {"requests over the rate", host.limited_requests},
  };
  // Only that each count grew is checked, not by how much, since one message may be followed by
  // repeats.
  for (const reason& r : reasons) EXPECT_GT(r.count, 0u) << r.what;
  EXPECT_EQ(m.host->trouble(), "");
  EXPECT_EQ(m.guest->trouble(), "");

  // The players go on; a flood past the bound stops the set, in one line.
  m.host->send(numbered(6));
  ASSERT_TRUE(m.run_until([&] { return m.at_guest.size() == 6; }, 200));
  EXPECT_EQ(m.at_guest.back().payload, numbered(6));
  // Sent under the host's topic, so it is the guest that reads them: 450 messages of 0 to 89
  // bytes, more than the 400 that max_bad allows.
  for (int i = 0; i < 450; ++i)
    as_stranger(topic(id, role::host, data_leaf), bytes(static_cast<std::size_t>(i % 90), 1));
  for (int i = 0; i < 20; ++i) m.step();
  EXPECT_EQ(m.at_guest.size(), 6u);
  EXPECT_GT(m.guest->counts().reader.malformed, 0u);
  EXPECT_TRUE(m.guest->trouble().starts_with("Too many bad messages")) << m.guest->trouble();
}

// The handshakes over the fake broker, the other side played by a hook.
struct handshake : ::testing::Test {
  // Has to stay above the broker, which is built from it.
  fake_clock clock;
  fake_broker broker{clock};
  match_code code{"FAKE0002", "ABCDEFGHJKMNPQRSTVWXYZ0123"};
  key_pair host_keys = seeded(1), guest_keys = seeded(2);
  session_timing timing;
  int asked = 0;
  // Handed over as the cancel function, so false means go on and true means stop. `asked` is never
  // set back, so the 5000 questions are shared by all the waits of one test.
  std::function<bool()> not_cancelled = [this] { return ++asked > 5000; };  // a bound on every wait
  void SetUp() override {
    timing.absent_timeout = 10s;
    timing.now = [this] { return clock.now(); };
  }
  std::string hello_topic() const { return topic(code.match_id, role::host, hello_leaf); }
  std::string join_topic() const { return topic(code.match_id, role::guest, join_leaf); }
  std::string welcome_topic() const { return topic(code.match_id, role::host, welcome_leaf); }
};

TEST_F(handshake, the_host_tells_its_codes_once_the_hello_is_on_the_broker_and_binds_the_right_join) {
  const key_pair stranger = seeded(3);
  match_code guessed = code;
  guessed.secret[3] = 'Q';
  bool joined = false;
  // Plays the guests: the first hello brings a join with a wrong secret and then the right one.
  // The host must pass over the first and still be there for the second. `joined` is set before
  // publishing so that a hello put up again does not bring more joins, and an empty payload is
  // left out because that is how a retained record is cleared.
  broker.on_publish = [&](const link_message& message) {
    if (message.topic == hello_topic() && !message.payload.empty() && !joined) {
      joined = true;
      broker.publish({join_topic(), make_join(guessed, host_keys.public_half, stranger), false});
      broker.publish({join_topic(), make_join(code, host_keys.public_half, guest_keys), false});
    }
    return true;
  };
  std::vector<match_codes> told;
  std::string failure;
  auto host = host_over(
      broker.client("host"), code, host_keys, timing, [&](const match_codes& codes) { told.push_back(codes); },
      not_cancelled, failure);
  ASSERT_TRUE(host) << failure;
  // The codes are for a person to pass on, so they may be told only once.
  ASSERT_EQ(told.size(), 1u);
  auto match = parse_match_code(told[0].match_code);
  auto watch = parse_watch_code(told[0].watch_code);
  ASSERT_TRUE(match && watch);
  EXPECT_EQ(match->secret, code.secret);
  EXPECT_EQ(watch->fingerprint, fingerprint(host_keys.public_half));
  EXPECT_EQ(host->counts().foreign_records, 1u);
  // The retained welcome names the true guest, not the stranger who asked first.
  EXPECT_EQ(check_welcome(broker.retained_.at(welcome_topic()), code.match_id, host_keys.public_half),
            guest_keys.public_half);
  // Leaving clears the host's records from the broker.
  host->leave();
  EXPECT_FALSE(broker.retained_.contains(hello_topic()));
  EXPECT_FALSE(broker.retained_.contains(welcome_topic()));
}

TEST_F(handshake, a_join_with_no_welcome_goes_again) {
  // Nobody hosts here; the retained hello and the hook below stand in for it.
  broker.publish({hello_topic(), make_hello(code, host_keys), true});
  int joins = 0;
  broker.on_publish = [&](const link_message& message) {
    if (message.topic != join_topic()) return true;
    if (++joins == 1) return false;  // lost
    EXPECT_EQ(check_join(message.payload, code, host_keys.public_half), guest_keys.public_half);
    // Published from inside the hook. If that calls the hook again, the welcome's topic makes it
    // return at its first line, so this cannot go round in a circle.
    broker.publish({welcome_topic(), make_welcome(code.match_id, host_keys, guest_keys.public_half), true});
    return true;
  };
  std::string failure;
  const auto start = clock.now();
  auto guest = join_over(broker.client("guest"), code, guest_keys, timing, not_cancelled, failure);
  ASSERT_TRUE(guest) << failure;
  EXPECT_EQ(joins, 2);
  // At least one interval shows that the second join waited its turn, and less than two that it
  // did not miss it.
  EXPECT_GE(clock.now() - start, timing.join_again);
  EXPECT_LT(clock.now() - start, 2 * timing.join_again);
}

TEST_F(handshake, a_guest_that_cannot_join_says_why) {
  const key_pair other = seeded(4);
  enum class setup { nothing, host_never_answers, someone_else_welcomed, cancelled };
  struct case_ {
    setup what;
    const char* failure;
  } cases[] = {
      {setup::nothing, "No match with this code is waiting on the broker."},
      {setup::host_never_answers, "The host did not answer."},
      {setup::someone_else_welcomed, "Another player has joined this match."},
      {setup::cancelled, "Cancelled."},
  };
  for (const case_& c : cases) {
    // A new broker for each row, so that no hello or welcome is left over from the one before; the
    // clock runs on, hence `start` below.
    fake_broker b(clock);
    int joins = 0;
    if (c.what != setup::nothing) b.publish({hello_topic(), make_hello(code, host_keys), true});
    // A genuine welcome from the host, but for another key, so the guest can tell that the place
    // is taken and need not wait for the timeout.
    if (c.what == setup::someone_else_welcomed)
      b.publish({welcome_topic(), make_welcome(code.match_id, host_keys, other.public_half), true});
    // The comma expression counts a join and then gives false, so each join is lost; all other
    // messages pass.
    b.on_publish = [&](const link_message& message) { return message.topic != join_topic() || (++joins, false); };
    std::string failure;
    const auto start = clock.now();
    // Says yes from the first question in the cancelled row; elsewhere it is only the fixture's
    // bound.
    auto cancelled = [&] { return c.what == setup::cancelled || not_cancelled(); };
    EXPECT_FALSE(join_over(b.client("guest"), code, guest_keys, timing, cancelled, failure));
    EXPECT_EQ(failure, c.failure);
    EXPECT_LE(clock.now() - start, timing.absent_timeout + 1s);
    if (c.what == setup::host_never_answers) {
      EXPECT_EQ(joins, 5);  // one every join_again for absent_timeout
    }
  }
}

}  // namespace
}  // namespace online
