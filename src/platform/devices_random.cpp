// The random source: xoshiro256** (Blackman and Vigna), its four words of
// state filled from the seed by splitmix64. Both are plain 64-bit integer
// arithmetic, so one seed gives one sequence on every machine and compiler.
#include <bit>
#include <cstdint>
#include <cstring>

#include "platform/devices.h"
#include "platform/host.h"
#include "platform/journal_hooks.h"

namespace {

struct random_state {
  std::uint64_t word[4];
};

std::uint64_t splitmix64(std::uint64_t& x) {
  std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

random_state state_from_seed(std::uint64_t seed) {
  random_state state{};
  for (auto& w : state.word) w = splitmix64(seed);
  return state;
}

std::uint64_t last_seed = 1;
std::uint64_t draws = 0;
random_state generator = state_from_seed(last_seed);

std::uint64_t next_random() {
  auto& s = generator.word;
  std::uint64_t result = std::rotl(s[1] * 5, 7) * 9;
  std::uint64_t t = s[1] << 17;
  s[2] ^= s[0];
  s[3] ^= s[1];
  s[1] ^= s[2];
  s[0] ^= s[3];
  s[2] ^= t;
  s[3] = std::rotl(s[3], 45);
  return result;
}

}  // namespace

double random_real() {
  // The top 53 bits fill a double's mantissa exactly: multiples of 2^-53 below 1.
  ++draws;
  return static_cast<double>(next_random() >> 11) * 0x1.0p-53;
}

void seed_random(double value) {
  std::uint64_t seed = 0;
  if (!host_fixed_seed(seed)) std::memcpy(&seed, &value, sizeof seed);  // the double's bits
  seed = journal_seed(seed);
  last_seed = seed;
  generator = state_from_seed(seed);
  draws = 0;
}

std::uint64_t random_seed() { return last_seed; }

std::uint64_t random_draws() { return draws; }
