/*
 * Does arithmetic on reals with a 64-bit significand using integers alone. Finite operands are
 * turned into an exact or slightly cut 128-bit magnitude, a power-of-two scale and a sticky flag
 * for nonzero bits cut off; rounded() then makes the one rounding and normalises the result.
 * Zeros, infinities and not-a-number are sorted out before that, so the main paths may rely on bit
 * 63 of both significands being set. Comparison and conversion to whole numbers rest on the same
 * form.
 */
#include "platform/extended_real.h"

#include <cmath>

namespace {

using u128 = unsigned __int128;

// The argument must not be zero, for which __builtin_clzll is undefined; rounded() returns before
// calling it then.
int top_bit(u128 x) {
  const auto high = static_cast<std::uint64_t>(x >> 64);
  if (high != 0) return 127 - __builtin_clzll(high);
  return 63 - __builtin_clzll(static_cast<std::uint64_t>(x));
}

}  // namespace

extended_real extended_real::special(kind k, bool negative) {
  extended_real r;
  r.kind_ = k;
  r.negative_ = negative;
  return r;
}

// Shifts the top bit to bit 63 and adjusts the scale to match: 3 x 2^0 becomes (3 << 62) x 2^-62.
// Sticky matters only when bits are dropped, so a caller with an inexact magnitude must supply
// more than 64 bits.
extended_real extended_real::rounded(bool negative, u128 magnitude, int scale, bool sticky) {
  if (magnitude == 0) return special(kind::zero, negative);
  const int shift = top_bit(magnitude) - 63;
  std::uint64_t significand = 0;
  if (shift > 0) {
    significand = static_cast<std::uint64_t>(magnitude >> shift);
    const u128 rest = magnitude & ((u128{1} << shift) - 1);
    const u128 half = u128{1} << (shift - 1);
    // Exactly half goes to the even neighbour, unless sticky shows that the true value lies above
    // half. For 2^64 + 1 the rest is 1 and half is 1: it falls to 2^64, but rises with sticky set.
    if (rest > half || (rest == half && (sticky || (significand & 1) != 0))) {
      if (++significand == 0) {  // carried out of the top: 2^64
        significand = std::uint64_t{1} << 63;
        ++scale;
      }
    }
    scale += shift;
  } else {
    // Bits below a short magnitude are never dropped: every caller keeps
    // more than enough of them.
    significand = static_cast<std::uint64_t>(magnitude) << -shift;
    scale += shift;
  }
  extended_real r;
  r.kind_ = kind::finite;
  r.negative_ = negative;
  r.scale_ = scale;
  r.significand_ = significand;
  return r;
}

extended_real::extended_real(std::int64_t whole) {
  const bool negative = whole < 0;
  // Negated as unsigned, because -whole would overflow for -2^63.
  const std::uint64_t magnitude = negative ? 0 - static_cast<std::uint64_t>(whole) : static_cast<std::uint64_t>(whole);
  *this = rounded(negative, magnitude, 0, false);
  if (whole == 0) negative_ = false;
}

extended_real operator+(const extended_real& a, const extended_real& b) {
  using kind = extended_real::kind;
  if (a.kind_ == kind::nan || b.kind_ == kind::nan) return extended_real::special(kind::nan, false);
  if (a.kind_ == kind::infinity || b.kind_ == kind::infinity) {
    if (a.kind_ == kind::infinity && b.kind_ == kind::infinity && a.negative_ != b.negative_)
      return extended_real::special(kind::nan, false);
    return a.kind_ == kind::infinity ? a : b;
  }
  // Two zeros add up to -0 only when both are negative.
  if (a.kind_ == kind::zero && b.kind_ == kind::zero)
    return extended_real::special(kind::zero, a.negative_ && b.negative_);
  if (a.kind_ == kind::zero) return b;
  if (b.kind_ == kind::zero) return a;

  // The larger magnitude first; 63 bits below its significand hold what the
  // smaller one brings, and a sticky bit what lies further down.
  const bool a_larger = a.scale_ != b.scale_ ? a.scale_ > b.scale_ : a.significand_ >= b.significand_;
  const extended_real& big = a_larger ? a : b;
  const extended_real& small = a_larger ? b : a;
  const int distance = big.scale_ - small.scale_;
  // The top bit lands on bit 126, leaving bit 127 free for the carry of the sum.
  const u128 big_bits = u128{big.significand_} << 63;
  u128 small_bits = 0;
  bool sticky = false;
  if (distance < 127) {
    small_bits = (u128{small.significand_} << 63) >> distance;
    // The shift up by 63 absorbs the first 63 places of distance; beyond that, the low distance -
    // 63 bits of the significand fall off and are tested here.
    sticky = distance > 63 && (small.significand_ & ((std::uint64_t{1} << (distance - 63)) - 1)) != 0;
  } else {
    sticky = true;
  }
  if (big.negative_ == small.negative_)
    return extended_real::rounded(big.negative_, big_bits + small_bits, big.scale_ - 63, sticky);
  // Taking away a little more than small_bits: one unit less, and the rest sticky.
  u128 difference = big_bits - small_bits;
  // In small numbers: 100 - 3.25 is computed as 100 - 3 - 1 = 96 with sticky set, standing for
  // 96.75.
  if (sticky) --difference;
  if (difference == 0 && !sticky) return extended_real::special(kind::zero, false);
  return extended_real::rounded(big.negative_, difference, big.scale_ - 63, sticky);
}

extended_real operator*(const extended_real& a, const extended_real& b) {
  using kind = extended_real::kind;
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == kind::nan || b.kind_ == kind::nan) return extended_real::special(kind::nan, false);
  if (a.kind_ == kind::infinity || b.kind_ == kind::infinity) {
    if (a.kind_ == kind::zero || b.kind_ == kind::zero) return extended_real::special(kind::nan, false);
    return extended_real::special(kind::infinity, negative);
  }
  if (a.kind_ == kind::zero || b.kind_ == kind::zero) return extended_real::special(kind::zero, negative);
  // Two 64-bit significands multiply to at most 128 bits, so the product is exact and nothing is
  // sticky.
  return extended_real::rounded(negative, u128{a.significand_} * b.significand_, a.scale_ + b.scale_, false);
}

extended_real operator/(const extended_real& a, const extended_real& b) {
  using kind = extended_real::kind;
  const bool negative = a.negative_ != b.negative_;
  if (a.kind_ == kind::nan || b.kind_ == kind::nan) return extended_real::special(kind::nan, false);
  if (a.kind_ == kind::infinity) {
    if (b.kind_ == kind::infinity) return extended_real::special(kind::nan, false);
    return extended_real::special(kind::infinity, negative);
  }
  if (b.kind_ == kind::infinity) return extended_real::special(kind::zero, negative);
  if (b.kind_ == kind::zero) {
    if (a.kind_ == kind::zero) return extended_real::special(kind::nan, false);
    return extended_real::special(kind::infinity, negative);
  }
  if (a.kind_ == kind::zero) return extended_real::special(kind::zero, negative);

  // The quotient of the significands lies in (1/2, 2): 64 or 65 bits of it
  // from the first division, 64 more from the remainder when needed.
  const u128 divisor = b.significand_;
  const u128 numerator = u128{a.significand_} << 64;
  const u128 quotient = numerator / divisor;
  const u128 remainder = numerator % divisor;
  const int scale = a.scale_ - b.scale_ - 64;
  // With 65 bits the lowest one is the rounding bit and the remainder serves as sticky. A 64-bit
  // quotient has no rounding bit, as in 1 / 3, so the division goes on below.
  if (quotient >> 64 != 0) return extended_real::rounded(negative, quotient, scale, remainder != 0);
  const u128 more = (remainder << 64) / divisor;
  const u128 rest = (remainder << 64) % divisor;
  // `more` is under 2^64 because the remainder is smaller than the divisor, so the two halves do
  // not overlap.
  return extended_real::rounded(negative, quotient << 64 | more, scale - 64, rest != 0);
}

// Signs decide first, with both zeros counted as sign 0 and therefore equal. Finite values can be
// ordered by scale before significand only because bit 63 is set in each.
int extended_real::compare(const extended_real& a, const extended_real& b) {
  if (a.kind_ == kind::nan || b.kind_ == kind::nan) return 2;
  // Order within one sign: zero, finite by size, infinity.
  const auto rank = [](const extended_real& x) { return x.kind_ == kind::zero ? 0 : x.kind_ == kind::finite ? 1 : 2; };
  const int sign_a = a.kind_ == kind::zero ? 0 : a.negative_ ? -1 : 1;
  const int sign_b = b.kind_ == kind::zero ? 0 : b.negative_ ? -1 : 1;
  if (sign_a != sign_b) return sign_a < sign_b ? -1 : 1;
  if (sign_a == 0) return 0;
  int magnitude = 0;
  if (rank(a) != rank(b)) {
    magnitude = rank(a) < rank(b) ? -1 : 1;
  } else if (a.kind_ == kind::finite) {
    if (a.scale_ != b.scale_)
      magnitude = a.scale_ < b.scale_ ? -1 : 1;
    else if (a.significand_ != b.significand_)
      magnitude = a.significand_ < b.significand_ ? -1 : 1;
  }
  // For negatives the larger magnitude is the smaller value: -3 against -1 gives 1 x -1.
  return sign_a * magnitude;
}

bool operator>=(const extended_real& a, const extended_real& b) {
  const int order = extended_real::compare(a, b);
  // Named results rather than order >= 0, which would let the unordered 2 through.
  return order == 0 || order == 1;
}

bool operator<=(const extended_real& a, const extended_real& b) {
  const int order = extended_real::compare(a, b);
  return order == 0 || order == -1;
}

// The result must fit std::int64_t; values that are not finite give 0. Below scale -64 the
// magnitude is under one half, so it stays 0.
std::int64_t extended_real::round_to_whole() const {
  if (kind_ != kind::finite) return 0;
  std::uint64_t whole = 0;
  if (scale_ >= 0) {
    // With bit 63 set, the only fitting value that gets here is -2^63, at scale 0.
    whole = significand_ << scale_;
  } else if (scale_ >= -64) {
    const int k = -scale_;
    const u128 bits = significand_;
    whole = static_cast<std::uint64_t>(bits >> k);
    const u128 rest = bits & ((u128{1} << k) - 1);
    const u128 half = u128{1} << (k - 1);
    // 2.5 has a rest of exactly half and an even 2, so it stays 2; 3.5 goes to 4.
    if (rest > half || (rest == half && (whole & 1) != 0)) ++whole;
  }
  // Negated as unsigned: -2^63 is a whole number too.
  return static_cast<std::int64_t>(negative_ ? 0 - whole : whole);
}

long double extended_real::to_long_double() const {
  switch (kind_) {
    case kind::zero: return negative_ ? -0.0L : 0.0L;
    case kind::infinity: return negative_ ? -HUGE_VALL : HUGE_VALL;
    case kind::nan: return NAN;
    default: break;
  }
  // ldexp changes only the exponent, so any rounding of the significand comes from the cast.
  const long double magnitude = std::ldexp(static_cast<long double>(significand_), scale_);
  return negative_ ? -magnitude : magnitude;
}
