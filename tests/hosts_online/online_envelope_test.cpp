// The envelope and the records that bind the keys: what the match's keys did
// not sign, in order and once, is dropped and counted.
#include <gtest/gtest.h>

#include "hosts/online/online_envelope.h"
#include "hosts/online/online_trust.h"

namespace online {
namespace {

// Keys from a fixed seed are the same on every run, and a different n gives a different pair.
key_pair seeded(std::uint8_t n) {
  std::array<std::uint8_t, 32> seed{};
  seed.fill(n);
  return key_pair_from_seed(seed);
}

const std::string match = "MATCH001";

// By default a well-formed message from the host in this match; a test changes just the part it is
// about. The role is only what the message claims, so it can be given with keys that do not belong
// to it.
bytes data_message(const key_pair& keys, std::uint32_t sequence, bytes payload = {1, 2, 3}, role sender = role::host,
                   std::string_view match_id = match) {
  return seal({protocol_version, kind::data, sender, sequence, std::move(payload)}, match_id, keys);
}

class online_envelope : public ::testing::Test {
 protected:
  key_pair host = seeded(1), guest = seeded(2), stranger = seeded(3);
};

TEST_F(online_envelope, sealed_messages_read_back) {
  // The smallest payloads and the largest allowed one. As min_message is the size with no payload,
  // the sealed size must grow by exactly the payload.
  for (std::size_t size : {std::size_t{0}, std::size_t{1}, max_payload}) {
    bytes payload(size, 0xa5);
    bytes sealed = data_message(host, 7, payload);
    ASSERT_EQ(sealed.size(), min_message + size);
    // Starts with a wrong value to show that unpack() sets it to none on success as well.
    read_problem problem = read_problem::oversized;
    auto back = unpack(sealed, &problem);
    ASSERT_TRUE(back);
    EXPECT_EQ(problem, read_problem::none);
    EXPECT_EQ(back->sequence, 7u);
    EXPECT_EQ(back->sender, role::host);
    EXPECT_EQ(back->payload, payload);
    EXPECT_TRUE(signed_by(sealed, match, host.public_half));
    // The signature covers the match id, so the same bytes do not verify under another match.
    EXPECT_FALSE(signed_by(sealed, "MATCH002", host.public_half));
  }
  // One byte over the bound is refused when sealing, and an empty result is the sign of it;
  // callers have to check for that.
  EXPECT_TRUE(data_message(host, 1, bytes(max_payload + 1)).empty());
}

TEST_F(online_envelope, hostile_messages_are_dropped_and_counted) {
  const bytes good = data_message(host, 1);
  auto changed = [&](std::size_t at, std::uint8_t value) {
    bytes out = good;
    out[at] = value;
    return out;
  };
  // Flips the lowest bit, so the byte is sure to differ from the good one whatever it was.
  auto flipped = [&](std::size_t at) { return changed(at, static_cast<std::uint8_t>(good[at] ^ 0x01)); };
  bytes longer = good, shorter = good, huge(max_message + 1, 1), claims_too_much = good;
  longer.push_back(0);
  shorter.pop_back();
  claims_too_much[8] = 0x10;  // a payload of 4096 + 4 bytes, in a message far shorter
  claims_too_much[9] = 0x04;
  // Each case names the one counter it must raise, as a pointer to member. The table also fixes
  // the order of the checks: with byte 7 flipped the sequence is no longer the expected 1, yet it
  // must count as a bad signature, so the signature is checked before the order.
  struct case_ {
    const char* what;
    bytes message;
    std::uint64_t reader_counts::*counter;
  } cases[] = {
      {"empty", {}, &reader_counts::malformed},
      {"a version byte alone", {protocol_version}, &reader_counts::malformed},
      {"too short for a signature", bytes(good.begin(), good.begin() + 20), &reader_counts::malformed},
      {"one byte short", shorter, &reader_counts::malformed},
      {"one byte long", longer, &reader_counts::malformed},
      {"reserved byte set", changed(3, 1), &reader_counts::malformed},
      {"unknown kind", changed(1, 9), &reader_counts::malformed},
      {"kind zero", changed(1, 0), &reader_counts::malformed},
      {"unknown role", changed(2, 3), &reader_counts::malformed},
      {"over the bound", huge, &reader_counts::oversized},
      {"a payload length over the bound", claims_too_much, &reader_counts::oversized},
      {"next version", changed(0, 2), &reader_counts::version},
      {"version zero", changed(0, 0), &reader_counts::version},
      {"from a role not trusted", data_message(guest, 1, {1}, role::guest), &reader_counts::sender},
      {"a handshake record", make_welcome(match, host, guest.public_half), &reader_counts::sender},
      {"payload changed", flipped(header_size), &reader_counts::signature},
      {"sequence changed", flipped(7), &reader_counts::signature},
      {"signature changed", flipped(good.size() - 1), &reader_counts::signature},
      {"signed by a stranger", data_message(stranger, 1), &reader_counts::signature},
      {"signed for another match", data_message(host, 1, {1, 2, 3}, role::host, "MATCH002"), &reader_counts::signature},
      {"ahead of the next", data_message(host, 2), &reader_counts::out_of_order},
      {"sequence zero", data_message(host, 0), &reader_counts::replayed},
  };
  for (const case_& c : cases) {
    // A fresh reader for each case, trusting the host alone, so that the counts belong to this
    // message only.
    envelope_reader reader(match);
    reader.trust(role::host, host.public_half);
    EXPECT_FALSE(reader.read(c.message)) << c.what;
    EXPECT_EQ(reader.counts().*c.counter, 1u) << c.what;
    // Together with the line above this shows that no other counter rose: one message, one reason.
    EXPECT_EQ(reader.counts().dropped(), 1u) << c.what;
    // A dropped message must not move the expected number, or anyone could make the reader refuse
    // the real sender's next message, which is read last.
    EXPECT_EQ(reader.expected(role::host), 1u) << c.what;
    EXPECT_TRUE(reader.read(good)) << c.what << ": the next good message";
  }
}

TEST_F(online_envelope, data_comes_once_and_in_order_from_each_sender) {
  envelope_reader reader(match);
  reader.trust(role::host, host.public_half);
  reader.trust(role::guest, guest.public_half);
  EXPECT_TRUE(reader.read(data_message(host, 1)));
  EXPECT_FALSE(reader.read(data_message(host, 1)));
  EXPECT_TRUE(reader.read(data_message(guest, 1, {9}, role::guest)));
  // Ahead of 2, so it is dropped and not kept for later; that is why 3 has to be sent again after
  // 2 has come.
  EXPECT_FALSE(reader.read(data_message(host, 3)));
  EXPECT_TRUE(reader.read(data_message(host, 2)));
  EXPECT_TRUE(reader.read(data_message(host, 3)));
  EXPECT_FALSE(reader.read(data_message(host, 2)));
  // A guest message claiming to be the host's is the host's signature or nothing.
  EXPECT_FALSE(reader.read(data_message(guest, 4, {9}, role::host)));
  // Accepted are the host's 1, 2 and 3 and the guest's 1. Replayed are the second 1 and the late
  // 2. The forged message bears 4, the host's next number, so that only its signature is wrong.
  EXPECT_EQ(reader.counts().accepted, 4u);
  EXPECT_EQ(reader.counts().replayed, 2u);
  EXPECT_EQ(reader.counts().out_of_order, 1u);
  EXPECT_EQ(reader.counts().signature, 1u);
  EXPECT_EQ(reader.expected(role::host), 4u);
  EXPECT_EQ(reader.expected(role::guest), 2u);
}

// Wills are numbered apart from the data, and gaps are allowed: 3 is taken straight after 1, and 2
// is then too old. Data number 1 still passes after will number 1.
TEST_F(online_envelope, a_last_will_counts_only_when_newer) {
  envelope_reader reader(match);
  reader.trust(role::guest, guest.public_half);
  EXPECT_TRUE(reader.read(make_gone(match, role::guest, 1, guest)));
  EXPECT_FALSE(reader.read(make_gone(match, role::guest, 1, guest)));
  EXPECT_TRUE(reader.read(data_message(guest, 1, {}, role::guest)));
  EXPECT_TRUE(reader.read(make_gone(match, role::guest, 3, guest)));
  EXPECT_FALSE(reader.read(make_gone(match, role::guest, 2, guest)));
  EXPECT_FALSE(reader.read(make_gone(match, role::guest, 4, stranger)));
  // The second 1 and the late 2. The stranger's 4 would have been new enough, so it shows that the
  // signature is checked for wills too.
  EXPECT_EQ(reader.counts().replayed, 2u);
  EXPECT_EQ(reader.counts().signature, 1u);
  // Only the one data message moved this; the wills left it alone.
  EXPECT_EQ(reader.expected(role::guest), 2u);
}

TEST_F(online_envelope, the_sessions_own_messages_count_once_in_a_count_apart_from_the_data) {
  envelope_reader reader(match);
  reader.trust(role::guest, guest.public_half);
  // An empty message of the given kind, signed by the guest, since only kind and number matter
  // here.
  auto control = [&](kind what, std::uint32_t sequence) {
    return seal({protocol_version, what, role::guest, sequence, {}}, match, guest);
  };
  // The steps share one reader and build on each other, so their order is part of the test. ack,
  // resend and leave use one count, in which numbers may be skipped but not go back: after 5, a 4
  // is refused and a 6 is taken.
  struct step {
    bytes message;
    bool read;
  } steps[] = {
      {control(kind::ack, 1), true},
      {control(kind::ack, 1), false},  // said again
      {control(kind::resend, 2), true},
      {data_message(guest, 1, {}, role::guest), true},  // the data's own count
      {control(kind::ack, 5), true},
      {control(kind::resend, 4), false},                // older than the last of the count, whatever its kind
      {make_gone(match, role::guest, 1, guest), true},  // the wills' own count
      {control(kind::leave, 6), true},
      {control(kind::leave, 6), false},
  };
  for (const step& s : steps) EXPECT_EQ(reader.read(s.message).has_value(), s.read);
  // The repeated ack 1, the resend 4 after 5, and the repeated leave 6.
  EXPECT_EQ(reader.counts().replayed, 3u);
  EXPECT_EQ(reader.expected(role::guest), 2u);
}

TEST_F(online_envelope, keys_bind_to_the_secret_and_to_each_other) {
  const match_code code{match, "ABCDEFGHJKMNPQRSTVWXYZ0123"};
  const bytes hello = make_hello(code, host);
  // The guest needs only the code to check the hello, and gets the host's key out of it.
  auto host_key = check_hello(hello, code);
  ASSERT_TRUE(host_key);
  EXPECT_EQ(*host_key, host.public_half);

  const bytes join = make_join(code, *host_key, guest);
  // The host passes its own public half, so a join made for a different host key does not pass.
  auto guest_key = check_join(join, code, host.public_half);
  ASSERT_TRUE(guest_key);
  EXPECT_EQ(*guest_key, guest.public_half);

  const bytes welcome = make_welcome(match, host, *guest_key);
  const watch_code watch = watch_code_for(code, host.public_half);
  EXPECT_EQ(watch.match_id, match);
  EXPECT_EQ(watch.fingerprint.size(), std::size_t{secret_length});
  // The secret must not appear in the watch code, since whoever has the secret can make a join.
  EXPECT_EQ(watch.fingerprint.find(code.secret), std::string::npos);
  // The same hello is checked here without the secret: a watcher compares the host's key with the
  // fingerprint, and then accepts the guest's key on the host's signature.
  auto watched_host = check_hello(hello, watch);
  ASSERT_TRUE(watched_host);
  auto watched_guest = check_welcome(welcome, match, *watched_host);
  ASSERT_TRUE(watched_guest);
  EXPECT_EQ(*watched_guest, guest.public_half);
}

TEST_F(online_envelope, whoever_lacks_the_secret_cannot_bind_a_key) {
  const match_code code{match, "ABCDEFGHJKMNPQRSTVWXYZ0123"};
  match_code guessed = code;
  // Index 25 is the last of the 26 characters, so the guess is wrong in a single place, 4 for 3,
  // and must fail all the same.
  guessed.secret[25] = '4';
  const watch_code watch = watch_code_for(code, host.public_half);
  // Someone who knows the topic but guessed the secret, as host or as guest.
  EXPECT_FALSE(check_hello(make_hello(guessed, stranger), code));
  // The reverse case: a genuine hello read by someone whose own secret is wrong.
  EXPECT_FALSE(check_hello(make_hello(code, host), guessed));
  EXPECT_FALSE(check_join(make_join(guessed, host.public_half, stranger), code, host.public_half));
  // A join bound to another host key, or replayed from another match.
  EXPECT_FALSE(check_join(make_join(code, stranger.public_half, guest), code, host.public_half));
  match_code other_match = code;
  // The secret and the host key stay right, so only the match id can be the reason for the
  // refusal.
  other_match.match_id = "MATCH002";
  EXPECT_FALSE(check_join(make_join(other_match, host.public_half, guest), code, host.public_half));
  // A watcher takes the host key only by its fingerprint, the guest's only by the host's signature.
  EXPECT_FALSE(check_hello(make_hello(code, stranger), watch));
  // Signed by the wrong key for the right match; the next line has the right key and the wrong
  // match.
  EXPECT_FALSE(check_welcome(make_welcome(match, stranger, stranger.public_half), match, host.public_half));
  EXPECT_FALSE(check_welcome(make_welcome("MATCH002", host, stranger.public_half), match, host.public_half));
  // A record of one kind is not one of another.
  EXPECT_FALSE(check_hello(make_welcome(match, host, host.public_half), watch));
  // The host's own genuine hello, so it is refused for its kind and not for who made it.
  EXPECT_FALSE(check_welcome(make_hello(code, host), match, host.public_half));
  EXPECT_NE(fingerprint(host.public_half), fingerprint(guest.public_half));
}

}  // namespace
}  // namespace online
