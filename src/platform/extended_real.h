// The extended precision of the PC's numeric coprocessor: reals with a
// 64-bit significand, every step rounded to the nearest (ties to even), as
// the x87 computed long double. In software, so that a program gets the
// same results where long double is another format (WebAssembly's is
// 128 bits wide). The exponent is not bounded: the numbers here never come
// near the x87's range.
#pragma once

#include <cstdint>

class extended_real {
 public:
  extended_real() = default;  // +0
  explicit extended_real(std::int64_t whole);

  friend extended_real operator+(const extended_real& a, const extended_real& b);
  friend extended_real operator*(const extended_real& a, const extended_real& b);
  friend extended_real operator/(const extended_real& a, const extended_real& b);
  // False when either side is not a number.
  friend bool operator>=(const extended_real& a, const extended_real& b);
  friend bool operator<=(const extended_real& a, const extended_real& b);

  bool is_nan() const { return kind_ == kind::nan; }
  // Rounded to the nearest whole number, ties to even; for finite values
  // that fit.
  std::int64_t round_to_whole() const;
  // The same value as a long double (exact where long double holds 64 bits
  // of significand or more), for checks.
  long double to_long_double() const;

 private:
  enum class kind { zero, finite, infinity, nan };
  static extended_real special(kind k, bool negative);
  // Rounds magnitude x 2^scale, `sticky` telling that nonzero bits lie
  // below `magnitude`'s last one.
  static extended_real rounded(bool negative, unsigned __int128 magnitude, int scale, bool sticky);
  // -1, 0, 1 by value; 2 when unordered.
  static int compare(const extended_real& a, const extended_real& b);

  kind kind_ = kind::zero;
  bool negative_ = false;
  int scale_ = 0;                  // value = significand_ x 2^scale_
  std::uint64_t significand_ = 0;  // bit 63 set when finite
};
