// The software extended reals against the x87's own long double, step by
// step and bit for bit (on machines where long double is the x87 format).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "platform/extended_real.h"

namespace {

constexpr bool x87_long_double = std::numeric_limits<long double>::digits == 64;

// Equal values, and the same kind of zero.
void expect_same(long double got, long double want, const char* what) {
  if (std::isnan(want)) {
    EXPECT_TRUE(std::isnan(got)) << what;
    return;
  }
  EXPECT_EQ(got, want) << what;
  EXPECT_EQ(std::signbit(got), std::signbit(want)) << what;
}

TEST(extended_real, whole_numbers_and_special_values) {
  EXPECT_EQ(extended_real{0}.to_long_double(), 0.0L);
  EXPECT_FALSE(std::signbit(extended_real{0}.to_long_double()));
  EXPECT_EQ(extended_real{-7}.to_long_double(), -7.0L);
  EXPECT_EQ(extended_real{std::numeric_limits<std::int64_t>::min()}.round_to_whole(),
            std::numeric_limits<std::int64_t>::min());
  const extended_real zero, one{1}, minus_one{-1};
  EXPECT_EQ((one / zero).to_long_double(), HUGE_VALL);
  EXPECT_EQ((minus_one / zero).to_long_double(), -HUGE_VALL);
  EXPECT_TRUE((zero / zero).is_nan());
  EXPECT_TRUE(((one / zero) * zero).is_nan());
  EXPECT_TRUE(((one / zero) + (minus_one / zero)).is_nan());
  EXPECT_FALSE((zero / zero) >= zero);
  EXPECT_FALSE((zero / zero) <= zero);
  EXPECT_FALSE(std::signbit((one + minus_one).to_long_double()));  // an exact cancellation is +0
  // Ties round to even, in both directions of sign.
  const struct {
    int numerator, denominator;
    std::int64_t whole;
  } halves[] = {{1, 2, 0}, {3, 2, 2}, {5, 2, 2}, {-5, 2, -2}, {7, 4, 2}, {-1, 3, 0}, {1, 1 << 30, 0}};
  for (const auto& h : halves) {
    EXPECT_EQ((extended_real{h.numerator} / extended_real{h.denominator}).round_to_whole(), h.whole)
        << h.numerator << "/" << h.denominator;
  }
}

TEST(extended_real, every_step_rounds_as_the_x87_does) {
  if (!x87_long_double) GTEST_SKIP() << "long double is not the x87 format here";
  std::mt19937_64 random(5);
  // Quotients of whole numbers of every size give significands full of bits.
  const auto any_whole = [&] {
    const int bits = static_cast<int>(random() % 63) + 1;
    const auto magnitude = static_cast<std::int64_t>(random() >> (64 - bits));
    return random() % 2 ? magnitude : -magnitude;
  };
  for (int i = 0; i < 20000; ++i) {
    const std::int64_t n1 = any_whole(), d1 = any_whole() | 1, n2 = any_whole(), d2 = any_whole() | 1;
    const extended_real x = extended_real{n1} / extended_real{d1}, y = extended_real{n2} / extended_real{d2};
    const long double lx = static_cast<long double>(n1) / d1, ly = static_cast<long double>(n2) / d2;
    expect_same(x.to_long_double(), lx, "x");
    expect_same((x + y).to_long_double(), lx + ly, "x + y");
    expect_same((x * y).to_long_double(), lx * ly, "x * y");
    expect_same((x / y).to_long_double(), lx / ly, "x / y");
    // Near cancellation: x plus almost minus x.
    const extended_real z = extended_real{-n1} / extended_real{d1} + extended_real{1} / extended_real{d2};
    expect_same((x + z).to_long_double(), lx + (static_cast<long double>(-n1) / d1 + 1.0L / d2), "x + z");
    EXPECT_EQ(x >= y, lx >= ly);
    EXPECT_EQ(x <= y, lx <= ly);
    if (std::fabs(lx) < 1e18L) {
      EXPECT_EQ(x.round_to_whole(), std::llrint(lx)) << lx;
    }
    if (::testing::Test::HasFailure()) FAIL() << n1 << "/" << d1 << " and " << n2 << "/" << d2;
  }
}

}  // namespace
