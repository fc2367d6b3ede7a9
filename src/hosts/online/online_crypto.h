// The few primitives online play uses, over libsodium (online_crypto.cpp;
// the page's over WebCrypto, hosts/web/web_online_crypto.cpp): SHA-256,
// HMAC-SHA-256, HKDF-SHA-256 and Ed25519. The page has each of them in WebCrypto, so both
// sides speak the same protocol without another crypto library.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace online {

using bytes = std::vector<std::uint8_t>;
using byte_view = std::span<const std::uint8_t>;
using public_key = std::array<std::uint8_t, 32>;
using digest = std::array<std::uint8_t, 32>;

// One player's Ed25519 key pair for one match. The secret half is wiped when
// the pair goes.
struct key_pair {
  public_key public_half{};
  std::array<std::uint8_t, 64> secret_half{};
  key_pair() = default;
  key_pair(const key_pair&) = default;
  key_pair& operator=(const key_pair&) = default;
  ~key_pair();
};

// False when libsodium cannot start (no usable random source): nothing online works then.
bool crypto_ready();

key_pair new_key_pair();
// The same pair from the same 32 bytes, for tests and fuzz seeds.
key_pair key_pair_from_seed(const std::array<std::uint8_t, 32>& seed);

std::array<std::uint8_t, 64> sign(const key_pair& keys, byte_view message);
bool signature_is_valid(const public_key& key, byte_view message, byte_view signature);

digest sha256(byte_view data);
digest hmac_sha256(byte_view key, byte_view message);
// RFC 5869, the output at most 32 bytes (one block is all we need).
digest hkdf_sha256(byte_view input_key, byte_view salt, byte_view info);
// Compares in time independent of where they differ.
bool equal_in_constant_time(byte_view a, byte_view b);

// Zeroes secret bytes in a way the compiler keeps.
void wipe(std::span<std::uint8_t> secret);

// A random value in [0, bound).
std::uint32_t random_below(std::uint32_t bound);

inline byte_view view_of(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace online
