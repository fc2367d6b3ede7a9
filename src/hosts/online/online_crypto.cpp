/*
 * Wraps libsodium calls in fixed-size arrays and views. The functions that make keys, hash, verify
 * or compare start the library through crypto_ready; sign does not, and relies on its key pair
 * coming from a function that did. They do not report a failed start, so a caller that must know
 * asks crypto_ready first.
 */
#include "hosts/online/online_crypto.h"

#include <sodium.h>

namespace online {

bool crypto_ready() {
  static const bool ready = sodium_init() >= 0;
  return ready;
}

key_pair::~key_pair() { sodium_memzero(secret_half.data(), secret_half.size()); }

key_pair new_key_pair() {
  crypto_ready();
  key_pair keys;
  crypto_sign_keypair(keys.public_half.data(), keys.secret_half.data());
  return keys;
}

key_pair key_pair_from_seed(const std::array<std::uint8_t, 32>& seed) {
  crypto_ready();
  key_pair keys;
  crypto_sign_seed_keypair(keys.public_half.data(), keys.secret_half.data(), seed.data());
  return keys;
}

std::array<std::uint8_t, 64> sign(const key_pair& keys, byte_view message) {
  std::array<std::uint8_t, 64> signature{};
  crypto_sign_detached(signature.data(), nullptr, message.data(), message.size(), keys.secret_half.data());
  return signature;
}

bool signature_is_valid(const public_key& key, byte_view message, byte_view signature) {
  crypto_ready();
  // The length is tested first because the verify call reads 64 bytes whatever the view holds.
  return signature.size() == crypto_sign_BYTES &&
         crypto_sign_verify_detached(signature.data(), message.data(), message.size(), key.data()) == 0;
}

digest sha256(byte_view data) {
  crypto_ready();
  digest out{};
  crypto_hash_sha256(out.data(), data.data(), data.size());
  return out;
}

digest hmac_sha256(byte_view key, byte_view message) {
  crypto_ready();
  digest out{};
  // The streaming form takes a key of any length, which hkdf_sha256 needs for its salt.
  crypto_auth_hmacsha256_state state;
  crypto_auth_hmacsha256_init(&state, key.data(), key.size());
  crypto_auth_hmacsha256_update(&state, message.data(), message.size());
  crypto_auth_hmacsha256_final(&state, out.data());
  sodium_memzero(&state, sizeof state);
  return out;
}

digest hkdf_sha256(byte_view input_key, byte_view salt, byte_view info) {
  // The salt acts as the HMAC key and the input key as the message; swapping them would give a
  // different result.
  digest pseudo_random = hmac_sha256(salt, input_key);
  bytes block(info.begin(), info.end());
  block.push_back(1);
  digest out = hmac_sha256(pseudo_random, block);
  sodium_memzero(pseudo_random.data(), pseudo_random.size());
  return out;
}

bool equal_in_constant_time(byte_view a, byte_view b) {
  crypto_ready();
  // Two empty views are equal; views of different length are unequal without a look at their
  // contents.
  return a.size() == b.size() && (a.empty() || sodium_memcmp(a.data(), b.data(), a.size()) == 0);
}

void wipe(std::span<std::uint8_t> secret) { sodium_memzero(secret.data(), secret.size()); }

std::uint32_t random_below(std::uint32_t bound) {
  crypto_ready();
  return randombytes_uniform(bound);
}

}  // namespace online
