// Online play through a real broker: a mosquitto of the test's own on
// 127.0.0.1 (scripts/online.sh on free ports), stopped by its pid. Skipped
// where mosquitto is not installed.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <thread>

#include "hosts/online/message_link.h"
#include "hosts/online/online_envelope.h"
#include "hosts/online/online_trust.h"
#include "hosts_online/local_broker.h"

namespace online {
namespace {

using namespace std::chrono_literals;

using testing::broker;
using testing::free_port;
using testing::have_mosquitto;
using testing::processor_seconds;

// The clients of a test, polled in turn so that each keeps its connection
// going while the test waits on another; what one gets meanwhile waits for it.
class traffic {
 public:
  // Takes over the link and returns a reference that stays good as more are added: the vector
  // holds pointers, so its growth moves those and not the links themselves.
  message_link& add(std::unique_ptr<message_link> link) {
    links_.push_back(std::move(link));
    return *links_.back();
  }

  // Polls link until done() or 10 s have gone, handing each message to take.
  bool until(message_link& link, const std::function<void(const link_message&)>& take,
             const std::function<bool()>& done) {
    // The 10 s cover the whole wait and are not renewed by each message that arrives.
    const auto give_up = link_clock::now() + 10s;
    while (!done()) {
      // The backlog is taken out before the calls to take. The clear() that follows is needed
      // because a moved-from vector is left in an unspecified state, and old messages must not be
      // handed out twice.
      std::vector<link_message> mine = std::move(backlog_[&link]);
      backlog_[&link].clear();
      for (const link_message& message : mine) take(message);
      // The backlog alone may have been enough, and then no further poll is made, so later
      // messages stay where they are for the next wait.
      if (done()) break;
      // Time is checked only after the backlog was handed over, so a message that had already
      // arrived still counts when the wait runs out.
      if (link_clock::now() >= give_up) return false;
      // The other links are polled with a deadline of now, so they add no waiting of their own.
      // Their messages are stored under their own link, in order of arrival, until a wait on that
      // link asks for them.
      for (auto& other : links_)
        if (other.get() != &link)
          for (link_message& message : other->poll(link_clock::now())) backlog_[other.get()].push_back(message);
      // The 50 ms wait is spent here. The whole batch goes to take before done() is asked again,
      // so a done() that compares with an exact count never comes true if a batch runs past it.
      for (const link_message& message : link.poll(link_clock::now() + 50ms)) take(message);
    }
    return true;
  }
  // For waiting on a state such as connected(). Whatever link receives meanwhile, its backlog
  // included, is thrown away, so do not use it when a message that matters may be on its way.
  bool until(message_link& link, const std::function<bool()>& done) {
    return until(
        link, [](const link_message&) {}, done);
  }

 private:
  std::vector<std::unique_ptr<message_link>> links_;
  // Keyed by the link's address, which stays valid because links are never taken out of links_.
  std::map<message_link*, std::vector<link_message>> backlog_;
};

// The slash makes leaf match a whole last topic level: with the leaf "join", "a/join" matches and
// "a/rejoin" does not.
bool ends_with(const std::string& text, std::string_view leaf) { return text.ends_with("/" + std::string(leaf)); }

// The two players of one match, linked and with each other's keys.
struct match_pair {
  // Must stay ahead of the readers: members are initialised in the order they are declared, and
  // both readers take code.match_id.
  match_code code = new_match_code();
  key_pair host_keys = new_key_pair(), guest_keys = new_key_pair();
  traffic& net;
  // Not owned: the links belong to net, which has to outlive this pair.
  message_link *host = nullptr, *guest = nullptr;
  envelope_reader host_reader{code.match_id}, guest_reader{code.match_id};

  // The will callbacks hold this and read the code and keys when they are called, so a pair must
  // not be copied or moved, and must exist for as long as its links may call them. Each will is
  // signed for the number n that the link passes in.
  match_pair(const broker& b, traffic& net) : net(net) {
    host = &net.add(b.client("cx-" + code.match_id + "-host", topic(code.match_id, role::host, gone_leaf),
                             [this](std::uint32_t n) { return make_gone(code.match_id, role::host, n, host_keys); }));
    guest =
        &net.add(b.client("cx-" + code.match_id + "-guest", topic(code.match_id, role::guest, gone_leaf),
                          [this](std::uint32_t n) { return make_gone(code.match_id, role::guest, n, guest_keys); }));
  }

  // The handshake: hello, join, welcome. True when both ends trust the other's key.
  bool bind() {
    // Each end listens only to the other's half of the topics, so neither reads back what it
    // published itself. Both subscribe before the first record is sent.
    host->subscribe(topic_prefix(code.match_id) + "/guest/#");
    guest->subscribe(topic_prefix(code.match_id) + "/host/#");
    host->publish(topic(code.match_id, role::host, hello_leaf), make_hello(code, host_keys), true);
    // Each stays empty while the matching check refuses what arrives, so a bad record does not end
    // a wait; it goes on until a good one comes or the time is up.
    std::optional<public_key> host_key, guest_key, endorsed;
    bool ok = net.until(
        *guest,
        [&](const link_message& m) {
          if (ends_with(m.topic, hello_leaf)) host_key = check_hello(m.payload, code);
        },
        [&] { return host_key.has_value(); });
    // The order of the test matters: when the wait failed, host_key is empty and must not be
    // dereferenced.
    if (!ok || *host_key != host_keys.public_half) return false;
    // The join is made for the host key the guest has just read, and the host checks it against
    // its own public half, so a guest that took another key for the host's would not be bound.
    guest->publish(topic(code.match_id, role::guest, join_leaf), make_join(code, *host_key, guest_keys));
    ok = net.until(
        *host,
        [&](const link_message& m) {
          if (ends_with(m.topic, join_leaf)) guest_key = check_join(m.payload, code, host_keys.public_half);
        },
        [&] { return guest_key.has_value(); });
    if (!ok) return false;
    // With the welcome the host signs the guest's key. The guest checks it with the key from the
    // hello, and so learns that the host took the right one.
    host->publish(topic(code.match_id, role::host, welcome_leaf), make_welcome(code.match_id, host_keys, *guest_key),
                  true);
    ok = net.until(
        *guest,
        [&](const link_message& m) {
          if (ends_with(m.topic, welcome_leaf)) endorsed = check_welcome(m.payload, code.match_id, *host_key);
        },
        [&] { return endorsed.has_value(); });
    if (!ok || *endorsed != guest_keys.public_half) return false;
    // Trust is given only after all three records passed. Until then the readers drop data from
    // the other player, since its role has no key.
    host_reader.trust(role::guest, *guest_key);
    guest_reader.trust(role::host, *host_key);
    return true;
  }

  // A data message signed with the sender's own key. The payload is the low 16 bits of the
  // sequence, low byte first: 300 is 0x012c and gives 0x2c, 0x01.
  bytes data(role sender, std::uint32_t sequence) {
    bytes payload{static_cast<std::uint8_t>(sequence), static_cast<std::uint8_t>(sequence >> 8)};
    return seal({protocol_version, kind::data, sender, sequence, payload}, code.match_id,
                sender == role::host ? host_keys : guest_keys);
  }
};

class online_broker : public ::testing::Test {
 protected:
  // Both the skip and a failed ASSERT in SetUp keep the test body from running, so no test has to
  // check for the broker itself.
  void SetUp() override {
    if (!have_mosquitto()) GTEST_SKIP() << "mosquitto is not installed";
    ASSERT_TRUE(server.start()) << "scripts/online.sh could not start mosquitto";
  }
  // Declared before net so that it is destroyed after it: the links close while their broker still
  // runs.
  broker server;
  traffic net;
};

TEST_F(online_broker, two_players_bind_their_keys_and_exchange_messages_in_order) {
  match_pair players(server, net);
  ASSERT_TRUE(players.bind());
  // A watcher with the watch code only, following from the start.
  const watch_code watch = watch_code_for(players.code, players.host_keys.public_half);
  // This client subscribes when the handshake is already over, so it depends on the broker having
  // kept the hello and the welcome, which bind() publishes with true as the last argument.
  message_link& watcher = net.add(server.client("cx-" + watch.match_id + "-watch"));
  watcher.subscribe(topic_prefix(watch.match_id) + "/#");
  envelope_reader watch_reader(watch.match_id);
  std::optional<public_key> host_key, guest_key;
  ASSERT_TRUE(net.until(
      watcher,
      [&](const link_message& m) {
        // The welcome can be checked only with the host's key, so the hello has to come first; a
        // welcome seen before it would be passed over.
        if (ends_with(m.topic, hello_leaf)) host_key = check_hello(m.payload, watch);
        if (host_key && ends_with(m.topic, welcome_leaf))
          guest_key = check_welcome(m.payload, watch.match_id, *host_key);
      },
      [&] { return guest_key.has_value(); }));
  watch_reader.trust(role::host, *host_key);
  watch_reader.trust(role::guest, *guest_key);

  // All 120 messages are published before any link is polled again, so the order is tested on a
  // full queue and not on one message at a time.
  constexpr std::uint32_t count = 60;
  for (std::uint32_t n = 1; n <= count; ++n) {
    ASSERT_TRUE(
        players.host->publish(topic(players.code.match_id, role::host, data_leaf), players.data(role::host, n)));
    ASSERT_TRUE(
        players.guest->publish(topic(players.code.match_id, role::guest, data_leaf), players.data(role::guest, n)));
  }
  std::vector<std::uint32_t> at_guest, at_host;
  // The lambda it returns refers to the caller's reader and vector, which must outlive it.
  // Messages the reader drops are not collected, so a lost or repeated one shows as a wrong count
  // or a timeout.
  auto collect = [](envelope_reader& reader, std::vector<std::uint32_t>& into) {
    return [&reader, &into](const link_message& m) {
      if (auto message = reader.read(m.payload)) into.push_back(message->sequence);
    };
  };
  ASSERT_TRUE(
      net.until(*players.guest, collect(players.guest_reader, at_guest), [&] { return at_guest.size() == count; }));
  ASSERT_TRUE(net.until(*players.host, collect(players.host_reader, at_host), [&] { return at_host.size() == count; }));
  std::vector<std::uint32_t> watched;
  // The watcher gets both halves, 120 messages. How the two players' messages interleave is not
  // checked; the order within each is kept by the reader, whose next expected number ends at 61
  // for both.
  ASSERT_TRUE(net.until(watcher, collect(watch_reader, watched), [&] { return watched.size() == 2 * count; }));
  for (std::uint32_t n = 1; n <= count; ++n) {
    EXPECT_EQ(at_guest[n - 1], n);
    EXPECT_EQ(at_host[n - 1], n);
  }
  EXPECT_EQ(players.guest_reader.counts().dropped(), 0u);
  EXPECT_EQ(players.host_reader.counts().dropped(), 0u);
  EXPECT_EQ(watch_reader.expected(role::host), count + 1);
  EXPECT_EQ(watch_reader.expected(role::guest), count + 1);
}

TEST_F(online_broker, a_client_with_the_topic_but_not_the_secret_changes_nothing) {
  match_pair players(server, net);
  const std::string& id = players.code.match_id;
  // Subscribed before the handshake, so that the hello, join and welcome are among what it can
  // send again.
  message_link& intruder = net.add(server.client("cx-" + id + "-intruder"));
  intruder.subscribe(topic_prefix(id) + "/#");
  ASSERT_TRUE(players.bind());
  players.host->publish(topic(id, role::host, data_leaf), players.data(role::host, 1));
  std::vector<std::uint32_t> at_guest;
  auto take = [&](const link_message& m) {
    if (auto message = players.guest_reader.read(m.payload)) at_guest.push_back(message->sequence);
  };
  ASSERT_TRUE(net.until(*players.guest, take, [&] { return at_guest.size() == 1; }));

  // What the intruder saw of the match, to send again.
  std::vector<link_message> seen;
  // Waits for a data message because that one carries a good signature by the host: sent again, it
  // can be refused only for its age.
  ASSERT_TRUE(net.until(
      intruder, [&](const link_message& m) { seen.push_back(m); },
      [&] { return std::any_of(seen.begin(), seen.end(), [](auto& m) { return ends_with(m.topic, data_leaf); }); }));
  const key_pair own = new_key_pair();
  match_code guessed = players.code;
  // Only the secret differs. The match id is right, so these records fail for want of the secret
  // and not for a wrong address.
  guessed.secret = new_match_code().secret;
  const std::string to_guest = topic(id, role::host, data_leaf);
  std::uint64_t sent = 0;
  auto send = [&](bytes message) {
    // A failed ASSERT leaves only this lambda, not the test, and then sent is not raised.
    ASSERT_TRUE(intruder.publish(to_guest, std::move(message)));
    ++sent;
  };
  // Moves of its own, as either player, with the next sequence numbers.
  for (std::uint32_t n = 2; n < 12; ++n) {
    // The first n is 2, exactly what the guest expects next from the host, so only the signature
    // stands in the way. The line after it uses the guest's role, for which this reader holds no
    // key.
    send(seal({protocol_version, kind::data, role::host, n, {0xee}}, id, own));
    send(seal({protocol_version, kind::data, role::guest, n, {0xee}}, id, own));
  }
  // A key of its own, bound with a guessed secret.
  intruder.publish(topic(id, role::guest, join_leaf), make_join(guessed, players.host_keys.public_half, own));
  // The guest's subscription covers this topic too, so its reader also drops this record, though
  // sent does not count it. That is why the wait below asks for at least sent and not for
  // equality.
  intruder.publish(topic(id, role::host, hello_leaf), make_hello(guessed, own));
  // Everything it saw, again and again.
  for (int round = 0; round < 5; ++round)
    for (const link_message& m : seen) send(m.payload);
  // A bounded flood: noise, over-long and over-sized messages.
  for (int n = 0; n < 300; ++n) {
    // Every third message is over the bound, from max_message + 1 upwards; the others have 20 to
    // 219 bytes. Those with an even n start with the right version byte, so that the checks behind
    // it are reached as well.
    bytes noise(static_cast<std::size_t>(n % 3 == 0 ? max_message + 1 + n : 20 + n % 200));
    for (std::uint8_t& b : noise) b = static_cast<std::uint8_t>(random_below(256));
    if (n % 2 == 0) noise[0] = protocol_version;
    send(noise);
  }
  // Waiting until all of it is dropped makes sure that the host's next message meets a reader that
  // has been through the whole flood.
  ASSERT_TRUE(net.until(*players.guest, take, [&] { return players.guest_reader.counts().dropped() >= sent; }));

  // The host's next message is the one that counts, and nothing else did.
  players.host->publish(to_guest, players.data(role::host, 2));
  ASSERT_TRUE(net.until(*players.guest, take, [&] { return at_guest.size() == 2; }));
  EXPECT_EQ(at_guest, (std::vector<std::uint32_t>{1, 2}));
  EXPECT_EQ(players.guest_reader.counts().accepted, 2u);
  // Its join does not bind.
  std::vector<link_message> at_host;
  ASSERT_TRUE(net.until(
      *players.host, [&](const link_message& m) { at_host.push_back(m); }, [&] { return !at_host.empty(); }));
  for (const link_message& m : at_host)
    EXPECT_FALSE(check_join(m.payload, players.code, players.host_keys.public_half));
}

TEST_F(online_broker, messages_outlive_a_broker_restart) {
  match_pair players(server, net);
  ASSERT_TRUE(players.bind());
  const std::string to_guest = topic(players.code.match_id, role::host, data_leaf);
  server.stop();
  // The host notices, and keeps what it publishes meanwhile.
  ASSERT_TRUE(net.until(*players.host, [&] { return !players.host->connected(); }));
  // publish() must accept these with no connection. They have to arrive in this order later, as
  // the reader drops whatever is ahead of the number it expects.
  for (std::uint32_t n = 1; n <= 5; ++n) ASSERT_TRUE(players.host->publish(to_guest, players.data(role::host, n)));
  // A second start() uses the same ports and folder, so the clients find the broker again at the
  // address they keep trying.
  ASSERT_TRUE(server.start());
  std::vector<std::uint32_t> at_guest;
  int wills = 0;  // the broker may or may not tell of the host's lost connection: at most once
  ASSERT_TRUE(net.until(
      *players.guest,
      [&](const link_message& m) {
        // Wills and data go through the same reader but are numbered apart, so a will in between
        // does not disturb the data's 1 to 5.
        auto message = players.guest_reader.read(m.payload);
        if (message && message->kind == kind::data) at_guest.push_back(message->sequence);
        if (message && message->kind == kind::gone) ++wills;
      },
      [&] { return at_guest.size() == 5; }));
  EXPECT_EQ(at_guest, (std::vector<std::uint32_t>{1, 2, 3, 4, 5}));
  EXPECT_LE(wills, 1);
  EXPECT_GE(players.host->connections(), 2u);
  EXPECT_GE(players.guest->connections(), 2u);
}

TEST_F(online_broker, a_player_who_vanishes_leaves_a_signed_will) {
  match_pair players(server, net);
  const std::string& id = players.code.match_id;
  // The key is trusted directly, with no handshake, because only the will is of interest here.
  players.guest_reader.trust(role::host, players.host_keys.public_half);
  players.guest->subscribe(topic_prefix(id) + "/host/#");
  ASSERT_TRUE(net.until(*players.guest, [&] { return players.guest->connected(); }));
  // The host in a process of its own that ends without a word once connected:
  // no disconnect, its socket closed by the system.
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Opened after the fork, so the connection belongs to the child alone and ends with it.
    auto host = server.client("cx-" + id + "-host", topic(id, role::host, gone_leaf),
                              [&](std::uint32_t n) { return make_gone(id, role::host, n, players.host_keys); });
    for (auto give_up = link_clock::now() + 10s; !host->connected() && link_clock::now() < give_up;)
      host->poll(link_clock::now() + 50ms);
    // _exit runs no destructors, so the link cannot say goodbye, and the child does not go on into
    // the fixture's teardown, which would stop the broker by its pid. The status tells the parent
    // whether it had connected.
    _exit(host->connected() ? 0 : 1);
  }
  int status = -1;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the host did not connect";
  std::optional<envelope> will;
  ASSERT_TRUE(net.until(
      *players.guest,
      [&](const link_message& m) {
        // The reader passes a will on only if the host's key signed it, so having a value here is
        // already the proof of the signature.
        if (auto message = players.guest_reader.read(m.payload); message && message->kind == kind::gone) will = message;
      },
      [&] { return will.has_value(); }));
  EXPECT_EQ(will->sender, role::host);
  EXPECT_EQ(will->sequence, 1u);
}

TEST_F(online_broker, waiting_takes_no_processor_time) {
  message_link& link = net.add(server.client("cx-idle-" + std::to_string(getpid())));
  link.subscribe("cannonix/1/IDLE/#");
  ASSERT_TRUE(net.until(link, [&] { return link.connected(); }));
  // One poll with nothing to come, and one on a link whose broker is not there.
  mqtt_options nowhere;
  // free_port() closes its socket before it returns, so the port is one on which nothing is
  // expected to listen.
  nowhere.broker = {"127.0.0.1", free_port()};
  nowhere.client_id = "cx-nowhere";
  auto dead = open_mqtt_link(nowhere);
  // Counts user and system time of the whole process, so work done on another thread would show as
  // well.
  const double before = processor_seconds();
  const auto start = link_clock::now();
  EXPECT_TRUE(link.poll(start + 1s).empty());
  // This deadline is taken after the first poll has ended, so the two waits add up to the 2 s
  // checked below; a poll that returned early would fail there.
  EXPECT_TRUE(dead->poll(link_clock::now() + 1s).empty());
  EXPECT_GE(link_clock::now() - start, 2s);
  // A loop that spins would use about 2 s of processor time here; the limit leaves an eighth of
  // that for real work.
  EXPECT_LT(processor_seconds() - before, 0.25);
  EXPECT_FALSE(dead->connected());
}

}  // namespace
}  // namespace online
