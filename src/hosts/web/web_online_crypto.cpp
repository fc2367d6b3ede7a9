// online_crypto.h in the page, over WebCrypto (web/online/crypto.js). The
// secret half keeps the 32-byte seed and then the public half, as
// libsodium lays it out; WebCrypto signs with the seed imported each time.
#include <algorithm>

#include "hosts/online/online_crypto.h"
#include "hosts/web/web_online_bridge.h"

namespace online {

namespace {

int size_of(byte_view data) { return static_cast<int>(data.size()); }

}  // namespace

bool crypto_ready() { return cx_online_crypto_ready() != 0; }

void wipe(std::span<std::uint8_t> secret) {
  volatile std::uint8_t* bytes = secret.data();
  for (std::size_t i = 0; i < secret.size(); ++i) bytes[i] = 0;
}

key_pair::~key_pair() { wipe(secret_half); }

key_pair key_pair_from_seed(const std::array<std::uint8_t, 32>& seed) {
  key_pair keys;
  cx_online_public_of(seed.data(), keys.public_half.data());
  std::copy(seed.begin(), seed.end(), keys.secret_half.begin());
  std::copy(keys.public_half.begin(), keys.public_half.end(), keys.secret_half.begin() + 32);
  return keys;
}

key_pair new_key_pair() {
  std::array<std::uint8_t, 32> seed{};
  cx_online_random(seed.data(), static_cast<int>(seed.size()));
  key_pair keys = key_pair_from_seed(seed);
  wipe(seed);
  return keys;
}

std::array<std::uint8_t, 64> sign(const key_pair& keys, byte_view message) {
  std::array<std::uint8_t, 64> signature{};
  cx_online_sign(keys.secret_half.data(), message.data(), size_of(message), signature.data());
  return signature;
}

bool signature_is_valid(const public_key& key, byte_view message, byte_view signature) {
  return signature.size() == 64 &&
         cx_online_verify(key.data(), message.data(), size_of(message), signature.data(), size_of(signature)) != 0;
}

digest sha256(byte_view data) {
  digest out{};
  cx_online_sha256(data.data(), size_of(data), out.data());
  return out;
}

digest hmac_sha256(byte_view key, byte_view message) {
  digest out{};
  cx_online_hmac(key.data(), size_of(key), message.data(), size_of(message), out.data());
  return out;
}

digest hkdf_sha256(byte_view input_key, byte_view salt, byte_view info) {
  digest out{};
  cx_online_hkdf(input_key.data(), size_of(input_key), salt.data(), size_of(salt), info.data(), size_of(info),
                 out.data());
  return out;
}

bool equal_in_constant_time(byte_view a, byte_view b) {
  if (a.size() != b.size()) return false;
  std::uint8_t difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) difference |= a[i] ^ b[i];
  return difference == 0;
}

// Without the bias of a plain remainder: values past the last whole run of
// `bound` are drawn again.
std::uint32_t random_below(std::uint32_t bound) {
  if (bound < 2) return 0;
  const std::uint32_t limit = 0xFFFFFFFFu - 0xFFFFFFFFu % bound;
  for (;;) {
    std::uint32_t value = 0;
    cx_online_random(reinterpret_cast<std::uint8_t*>(&value), sizeof value);
    if (value < limit) return value % bound;
  }
}

}  // namespace online
