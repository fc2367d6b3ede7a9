// How the two players' keys come to be trusted, and the topics a match uses.
//
// The host publishes a hello: its public key with an HMAC keyed by a key
// derived from the match secret (HKDF-SHA-256), so that only someone who has
// the code can have made it. The guest checks it and answers with a join: its
// own key, MAC'd over both keys. The host checks that and publishes a welcome,
// its signature on the guest's key. A watcher, who has no secret, trusts the
// host's key by the fingerprint in its watch code and the guest's key by the
// host's signature. Every record is an envelope signed by its sender's key.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "hosts/online/match_code.h"
#include "hosts/online/online_crypto.h"
#include "hosts/online/online_envelope.h"

namespace online {

// cannonix/1/<match id>/host/... and .../guest/...: the match's id is random
// and apart from its secret, so a topic tells nothing about the secret.
std::string topic_prefix(std::string_view match_id);
std::string topic(std::string_view match_id, role sender, std::string_view leaf);
inline constexpr std::string_view hello_leaf = "hello", join_leaf = "join", welcome_leaf = "welcome",
                                  data_leaf = "data", gone_leaf = "gone";

// What a watch code carries of the host's key: the first 130 bits of its
// SHA-256, in code_alphabet.
std::string fingerprint(const public_key& host_key);
watch_code watch_code_for(const match_code& code, const public_key& host_key);

bytes make_hello(const match_code& code, const key_pair& host);
std::optional<public_key> check_hello(byte_view message, const match_code& code);
std::optional<public_key> check_hello(byte_view message, const watch_code& code);

bytes make_join(const match_code& code, const public_key& host_key, const key_pair& guest);
std::optional<public_key> check_join(byte_view message, const match_code& code, const public_key& host_key);

bytes make_welcome(std::string_view match_id, const key_pair& host, const public_key& guest_key);
std::optional<public_key> check_welcome(byte_view message, std::string_view match_id, const public_key& host_key);

// A last will: sealed before each connection, numbered by it.
bytes make_gone(std::string_view match_id, role sender, std::uint32_t connection, const key_pair& keys);

}  // namespace online
