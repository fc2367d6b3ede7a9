// Shortest decimal text of doubles: the same as std::to_chars in fixed
// notation, on the values the game prints and on every kind of double.
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "platform/decimal_text.h"

namespace {

// The longest results stay under 400 characters: the largest double has 309 digits, the smallest
// about 324 decimals. std::to_chars writes no terminator, so the text ends at result.ptr.
std::string to_chars_text(double value) {
  char buffer[400];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
  return std::string(buffer, result.ptr);
}

TEST(decimal_text, writes_the_shortest_digits_out_in_full) {
  // 1e23 has no exact double; the nearest is the integer shown, and fixed notation writes it out
  // exactly instead of a 1 with 23 zeros.
  const struct {
    double value;
    const char* text;
  } cases[] = {
      {0.0, "0"},
      {-0.0, "-0"},
      {12.5, "12.5"},
      {-2.5, "-2.5"},
      {0.1 + 0.2, "0.30000000000000004"},
      {0.001, "0.001"},
      {1e23, "99999999999999991611392"},
      {123456.0, "123456"},
  };
  for (const auto& c : cases) EXPECT_EQ(shortest_fixed_text(c.value), c.text) << c.value;
  EXPECT_EQ(shortest_fixed_text(5e-324), "0." + std::string(323, '0') + "5");
  EXPECT_EQ(shortest_fixed_text(std::numeric_limits<double>::infinity()), "inf");
  EXPECT_EQ(shortest_fixed_text(-std::numeric_limits<double>::infinity()), "-inf");
  // The spelling of a NaN is left to the library, so the expected text is taken from it.
  EXPECT_EQ(shortest_fixed_text(std::nan("")), to_chars_text(std::nan("")));
}

TEST(decimal_text, agrees_with_to_chars_on_powers_of_two_and_random_doubles) {
  // From the smallest subnormal to the largest power of two. Doubles just below a normal power of
  // two lie closer together than those above it, which makes the shortest digits harder to find.
  for (int k = -1074; k <= 1023; ++k) {
    const double value = std::ldexp(1.0, k);
    ASSERT_EQ(shortest_fixed_text(value), to_chars_text(value)) << "2^" << k;
  }
  std::mt19937_64 random(12);
  for (int i = 0; i < 20000; ++i) {
    // Any bit pattern, and values of the size the game shows, halves included.
    std::uint64_t bits = random();
    double value = 0;
    std::memcpy(&value, &bits, sizeof value);
    if (!std::isfinite(value)) continue;
    ASSERT_EQ(shortest_fixed_text(value), to_chars_text(value)) << bits;
    // Eighths from -125000 to 125000: a draw of 1000004 gives 4 / 8 = 0.5. The cast comes before
    // the subtraction, which would wrap around in unsigned arithmetic.
    const double small = static_cast<double>(static_cast<std::int64_t>(random() % 2000001) - 1000000) / 8;
    ASSERT_EQ(shortest_fixed_text(small), to_chars_text(small)) << small;
    const double fraction = std::uniform_real_distribution<double>(-1000, 1000)(random);
    ASSERT_EQ(shortest_fixed_text(fraction), to_chars_text(fraction)) << fraction;
  }
}

}  // namespace
