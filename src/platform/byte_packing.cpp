// Each step is one byte: 0..127 is a run of that many plus one literal bytes
// that follow; 128..255 a copy of (byte - 128 + 3) bytes from a distance
// given next as a base-128 number (low seven bits first, 1 or more).
#include "platform/byte_packing.h"

#include <array>
#include <cstdint>
#include <vector>

namespace {

// A copy takes at least two bytes, its step and a distance, so three is the first length that
// saves anything. It is also the number of bytes hash_at reads.
constexpr std::size_t shortest_copy = 3;
constexpr std::size_t longest_copy = 127 + shortest_copy;
constexpr std::size_t longest_run = 128;
// Distances up to this take at most three base-128 digits, within the four that unpack_bytes
// accepts.
constexpr std::size_t farthest_copy = 1u << 20;
constexpr int hash_bits = 14;

std::uint32_t hash_at(const std::string& s, std::size_t i) {
  // The casts to unsigned keep a byte of 0x80 or more from spreading its sign over the other
  // bytes. The caller must make sure that three bytes remain at i.
  const std::uint32_t v = static_cast<std::uint8_t>(s[i]) | static_cast<std::uint8_t>(s[i + 1]) << 8 |
                          static_cast<std::uint32_t>(static_cast<std::uint8_t>(s[i + 2])) << 16;
  return (v * 2654435761u) >> (32 - hash_bits);
}

// Low seven bits first, the high bit marking that more follow: 300 becomes 0xAC 0x02.
void put_number(std::string& out, std::size_t n) {
  while (n >= 0x80) {
    out += static_cast<char>((n & 0x7F) | 0x80);
    n >>= 7;
  }
  out += static_cast<char>(n);
}

void put_literals(std::string& out, const std::string& bytes, std::size_t from, std::size_t to) {
  while (from < to) {
    const std::size_t run = std::min(to - from, longest_run);
    out += static_cast<char>(run - 1);
    out.append(bytes, from, run);
    from += run;
  }
}

}  // namespace

std::string pack_bytes(const std::string& bytes) {
  std::string out;
  // The latest position seen for each hash, SIZE_MAX for none. An older position with the same
  // hash is forgotten, which can cost compression but not correctness.
  std::vector<std::size_t> last_at(std::size_t{1} << hash_bits, SIZE_MAX);
  std::size_t literal_from = 0;
  std::size_t i = 0;
  while (i + shortest_copy <= bytes.size()) {
    const std::uint32_t h = hash_at(bytes, i);
    const std::size_t candidate = last_at[h];
    last_at[h] = i;
    std::size_t length = 0;
    // Different bytes can share a hash, so the match is counted byte by byte. It may run past i
    // into itself: "aaaaa" packs as one literal and a copy of length 4 from distance 1.
    if (candidate != SIZE_MAX && i - candidate <= farthest_copy) {
      while (length < longest_copy && i + length < bytes.size() && bytes[candidate + length] == bytes[i + length])
        ++length;
    }
    if (length < shortest_copy) {
      ++i;
      continue;
    }
    put_literals(out, bytes, literal_from, i);
    out += static_cast<char>(0x80 | (length - shortest_copy));
    put_number(out, i - candidate);
    // Positions inside the copy are entered too, so that later text can match from the middle of
    // it.
    for (std::size_t k = 1; k < length && i + k + shortest_copy <= bytes.size(); ++k)
      last_at[hash_at(bytes, i + k)] = i + k;
    i += length;
    literal_from = i;
  }
  put_literals(out, bytes, literal_from, bytes.size());
  return out;
}

bool unpack_bytes(const std::string& packed, std::size_t size, std::string& bytes) {
  bytes.clear();
  // The reservation is bounded by what the packed bytes could make, so a huge `size` with little
  // input does not claim huge memory.
  bytes.reserve(std::min<std::size_t>(size, packed.size() * longest_copy + 1));
  std::size_t at = 0;
  bool bad = false;
  while (at < packed.size() && !bad) {
    const auto step = static_cast<std::uint8_t>(packed[at++]);
    if (step < 0x80) {
      const std::size_t run = step + 1u;
      // Compared by subtraction, which cannot wrap because at and bytes.size() never exceed their
      // limits here.
      if (run > packed.size() - at || run > size - bytes.size()) {
        bad = true;
        break;
      }
      bytes.append(packed, at, run);
      at += run;
      continue;
    }
    const std::size_t length = step - 0x80u + shortest_copy;
    std::size_t distance = 0;
    int shift = 0;
    bool ended = false;
    while (at < packed.size() && shift <= 21) {
      const auto b = static_cast<std::uint8_t>(packed[at++]);
      distance |= static_cast<std::size_t>(b & 0x7F) << shift;
      shift += 7;
      if ((b & 0x80) == 0) {
        ended = true;
        break;
      }
    }
    if (!ended || distance == 0 || distance > bytes.size() || length > size - bytes.size()) {
      bad = true;
      break;
    }
    // Byte by byte: a copy may overlap what it makes (a distance shorter than its length).
    const std::size_t from = bytes.size() - distance;
    for (std::size_t k = 0; k < length; ++k) bytes += bytes[from + k];
  }
  if (bad || bytes.size() != size) {
    bytes.clear();
    return false;
  }
  return true;
}
