// History files as the tests write and read them: raw bytes, 18 a record,
// made and taken apart here without the game's own record code.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct stored_record {
  std::string name;  // padded with blanks or cut to 10 on the way to bytes
  int sets_played, sets_won, rating_average, rating_highest;
};

// A 16-bit two's complement number, low byte first.
inline std::string sixteen_bits(int n) {
  const unsigned value = static_cast<unsigned>(n) & 0xFFFFu;
  return {static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

inline std::string history_bytes(const std::vector<stored_record>& records) {
  std::string bytes;
  for (const stored_record& r : records) {
    std::string name = r.name.substr(0, 10);
    name.resize(10, ' ');
    bytes += name + sixteen_bits(r.sets_played) + sixteen_bits(r.sets_won) + sixteen_bits(r.rating_average) +
             sixteen_bits(r.rating_highest);
  }
  return bytes;
}

// The whole records in the bytes (an incomplete tail is left out); names keep
// their blanks.
inline std::vector<stored_record> stored_records(const std::string& bytes) {
  auto number = [&bytes](std::size_t at) {
    return static_cast<int>(static_cast<std::int16_t>((bytes[at] & 0xFF) | (bytes[at + 1] & 0xFF) << 8));
  };
  std::vector<stored_record> records;
  for (std::size_t at = 0; at + 18 <= bytes.size(); at += 18)
    records.push_back({bytes.substr(at, 10), number(at + 10), number(at + 12), number(at + 14), number(at + 16)});
  return records;
}
