/*
 * Builds and checks the signed records of the key exchange, and names topics and watch codes. Each
 * make function for hello, join and welcome has check functions that must agree with it on label,
 * key order and payload size. A check first filters the envelope through record(), then cuts the
 * key out and returns it only if the proof and the signature hold; otherwise it returns nullopt.
 * No state is kept here, so callers carry the keys along: check_hello yields the host key that
 * make_join and check_welcome need, and check_join yields the guest key for make_welcome.
 */
#include "hosts/online/online_trust.h"

#include <algorithm>

namespace online {
namespace {

// The match id is part of the salt, so the same secret under another match id gives a different
// key.
digest binding_key(const match_code& code) {
  std::string salt = "cannonix/1 match " + code.match_id;
  return hkdf_sha256(view_of(code.secret), view_of(salt), view_of("bind"));
}

// The MAC covers the label, a zero byte, then the keys. The label keeps a hello's MAC from passing
// as a join's, and the zero marks where the label ends.
digest binding_mac(const match_code& code, std::string_view label, byte_view keys) {
  digest key = binding_key(code);
  bytes message(label.begin(), label.end());
  message.push_back(0);
  message.insert(message.end(), keys.begin(), keys.end());
  digest mac = hmac_sha256(key, message);
  // The derived key is cleared before returning, which is why the MAC is held in a local first.
  wipe(key);
  return mac;
}

bytes concat(const public_key& a, const public_key& b) {
  bytes out(a.begin(), a.end());
  out.insert(out.end(), b.begin(), b.end());
  return out;
}

// Copies without a bounds check: the payload must hold a whole key from offset on. Callers get
// that from record()'s exact size test.
public_key key_at(const bytes& payload, std::size_t offset) {
  public_key key{};
  std::copy_n(payload.begin() + static_cast<std::ptrdiff_t>(offset), key.size(), key.begin());
  return key;
}

// The envelope of a record of the given kind and sender, sequence 0, with
// the payload size the record has; the caller checks whose signature it bears.
std::optional<envelope> record(byte_view message, kind wanted, role sender, std::size_t payload_size) {
  auto unpacked = unpack(message);
  if (!unpacked || unpacked->kind != wanted || unpacked->sender != sender || unpacked->sequence != 0 ||
      unpacked->payload.size() != payload_size)
    return std::nullopt;
  return unpacked;
}

}  // namespace

std::string topic_prefix(std::string_view match_id) { return "cannonix/1/" + std::string(match_id); }

std::string topic(std::string_view match_id, role sender, std::string_view leaf) {
  return topic_prefix(match_id) + (sender == role::host ? "/host/" : "/guest/") + std::string(leaf);
}

// Takes five bits per character, highest bit first, so value is 0 to 31. Character 1 starts at bit
// 5: the last three bits of hash[0], then the top two of hash[1].
std::string fingerprint(const public_key& host_key) {
  digest hash = sha256(host_key);
  std::string out;
  for (int i = 0; i < secret_length; ++i) {
    int bit = i * 5, value = 0;
    for (int b = 0; b < 5; ++b, ++bit) value = (value << 1) | ((hash[bit / 8] >> (7 - bit % 8)) & 1);
    out += code_alphabet[value];
  }
  return out;
}

watch_code watch_code_for(const match_code& code, const public_key& host_key) {
  return {code.match_id, fingerprint(host_key)};
}

bytes make_hello(const match_code& code, const key_pair& host) {
  envelope message{protocol_version, kind::hello, role::host, 0,
                   bytes(host.public_half.begin(), host.public_half.end())};
  digest mac = binding_mac(code, "hello", host.public_half);
  // The payload becomes 32 bytes of key and 32 of MAC, the 64 that check_hello demands. It must be
  // complete before seal() signs it.
  message.payload.insert(message.payload.end(), mac.begin(), mac.end());
  return seal(message, code.match_id, host);
}

std::optional<public_key> check_hello(byte_view message, const match_code& code) {
  auto hello = record(message, kind::hello, role::host, 64);
  if (!hello) return std::nullopt;
  public_key key = key_at(hello->payload, 0);
  digest mac = binding_mac(code, "hello", key);
  // The key comes from the message itself, so the signature alone shows just that the sender holds
  // its private half; the MAC ties that key to the match code.
  if (!equal_in_constant_time(mac, byte_view(hello->payload).subspan(32)) || !signed_by(message, code.match_id, key))
    return std::nullopt;
  return key;
}

std::optional<public_key> check_hello(byte_view message, const watch_code& code) {
  auto hello = record(message, kind::hello, role::host, 64);
  if (!hello) return std::nullopt;
  public_key key = key_at(hello->payload, 0);
  // A watcher cannot compute the MAC, so the second half of the payload goes unchecked and the
  // fingerprint takes its place.
  if (fingerprint(key) != code.fingerprint || !signed_by(message, code.match_id, key)) return std::nullopt;
  return key;
}

bytes make_join(const match_code& code, const public_key& host_key, const key_pair& guest) {
  envelope message{protocol_version, kind::join, role::guest, 0,
                   bytes(guest.public_half.begin(), guest.public_half.end())};
  // Host key first, then guest key, as in check_join. The host key is not sent, yet a join made
  // for a different host key fails the check.
  digest mac = binding_mac(code, "join", concat(host_key, guest.public_half));
  message.payload.insert(message.payload.end(), mac.begin(), mac.end());
  return seal(message, code.match_id, guest);
}

std::optional<public_key> check_join(byte_view message, const match_code& code, const public_key& host_key) {
  auto join = record(message, kind::join, role::guest, 64);
  if (!join) return std::nullopt;
  public_key key = key_at(join->payload, 0);
  digest mac = binding_mac(code, "join", concat(host_key, key));
  if (!equal_in_constant_time(mac, byte_view(join->payload).subspan(32)) || !signed_by(message, code.match_id, key))
    return std::nullopt;
  return key;
}

bytes make_welcome(std::string_view match_id, const key_pair& host, const public_key& guest_key) {
  // The payload is just the guest's key, with no MAC: the host's signature is what vouches for it.
  envelope message{protocol_version, kind::welcome, role::host, 0, bytes(guest_key.begin(), guest_key.end())};
  return seal(message, match_id, host);
}

std::optional<public_key> check_welcome(byte_view message, std::string_view match_id, const public_key& host_key) {
  auto welcome = record(message, kind::welcome, role::host, 32);
  if (!welcome || !signed_by(message, match_id, host_key)) return std::nullopt;
  return key_at(welcome->payload, 0);
}

bytes make_gone(std::string_view match_id, role sender, std::uint32_t connection, const key_pair& keys) {
  // The connection number fills the sequence field, which is 0 in the handshake records; the
  // payload is empty.
  return seal({protocol_version, kind::gone, sender, connection, {}}, match_id, keys);
}

}  // namespace online
