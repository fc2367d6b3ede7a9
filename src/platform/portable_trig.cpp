#include "platform/portable_trig.h"

#include <array>
#include <cmath>

// Only the basic operations, each rounded once (the build forbids fused
// multiply-adds), so every IEEE double machine gets the same bits.

namespace {

// hi + lo, |lo| at most half an ulp of hi.
struct double_double {
  double hi;
  double lo;
};

double_double fast_two_sum(double a, double b) {  // |a| >= |b| or a == 0
  double s = a + b;
  return {s, b - (s - a)};
}

double_double two_sum(double a, double b) {
  double s = a + b;
  double b_part = s - a;
  return {s, (a - (s - b_part)) + (b - b_part)};
}

// Dekker: a into two halves of 26 bits whose products are exact.
double_double split(double a) {
  double c = 134217729.0 * a;  // 2^27 + 1
  double hi = c - (c - a);
  return {hi, a - hi};
}

double_double two_product(double a, double b) {
  double p = a * b;
  double_double as = split(a);
  double_double bs = split(b);
  double error = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, error};
}

double_double add(double_double a, double_double b) {
  double_double s = two_sum(a.hi, b.hi);
  double_double t = two_sum(a.lo, b.lo);
  s = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(s.hi, s.lo + t.lo);
}

double_double negated(double_double a) { return {-a.hi, -a.lo}; }

double_double multiply(double_double a, double_double b) {
  double_double p = two_product(a.hi, b.hi);
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// pi/2 in three parts, 161 bits in all.
constexpr std::array<double, 3> half_pi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110};
constexpr double two_over_pi = 0x1.45f306dc9c883p-1;

// The Taylor series in z = r*r for |r| <= pi/4, cut where the terms fall
// below 2^-110. The terms that matter below 2^-53 are double-doubles; the
// small ones are summed in plain doubles first.
constexpr std::array<double_double, 8> sine_head = {{
    {0x1.0000000000000p+0, 0.0},                       // +1/1!
    {-0x1.5555555555555p-3, -0x1.5555555555555p-57},   // -1/3!
    {0x1.1111111111111p-7, 0x1.1111111111111p-63},     // +1/5!
    {-0x1.a01a01a01a01ap-13, -0x1.a01a01a01a01ap-73},  // -1/7!
    {0x1.71de3a556c734p-19, -0x1.c154f8ddc6c00p-73},   // +1/9!
    {-0x1.ae64567f544e4p-26, 0x1.c062e06d1f209p-80},   // -1/11!
    {0x1.6124613a86d09p-33, 0x1.f28e0cc748ebep-87},    // +1/13!
    {-0x1.ae7f3e733b81fp-41, -0x1.1d8656b0ee8cbp-97},  // -1/15!
}};
constexpr std::array<double, 7> sine_tail = {
    0x1.952c77030ad4ap-49,   // +1/17!
    -0x1.2f49b46814157p-57,  // -1/19!
    0x1.71b8ef6dcf572p-66,   // +1/21!
    -0x1.761b41316381ap-75,  // -1/23!
    0x1.3f3ccdd165fa9p-84,   // +1/25!
    -0x1.d1ab1c2dccea3p-94,  // -1/27!
    0x1.259f98b4358adp-103,  // +1/29!
};
constexpr std::array<double_double, 9> cosine_head = {{
    {0x1.0000000000000p+0, 0.0},                       // +1/0!
    {-0x1.0000000000000p-1, 0.0},                      // -1/2!
    {0x1.5555555555555p-5, 0x1.5555555555555p-59},     // +1/4!
    {-0x1.6c16c16c16c17p-10, 0x1.f49f49f49f49fp-65},   // -1/6!
    {0x1.a01a01a01a01ap-16, 0x1.a01a01a01a01ap-76},    // +1/8!
    {-0x1.27e4fb7789f5cp-22, -0x1.cbbc05b4fa99ap-76},  // -1/10!
    {0x1.1eed8eff8d898p-29, -0x1.2aec959e14c06p-83},   // +1/12!
    {-0x1.93974a8c07c9dp-37, -0x1.05d6f8a2efd1fp-92},  // -1/14!
    {0x1.ae7f3e733b81fp-45, 0x1.1d8656b0ee8cbp-101},   // +1/16!
}};
constexpr std::array<double, 7> cosine_tail = {
    -0x1.6827863b97d97p-53,   // -1/18!
    0x1.e542ba4020225p-62,    // +1/20!
    -0x1.0ce396db7f853p-70,   // -1/22!
    0x1.f2cf01972f578p-80,    // +1/24!
    -0x1.88e85fc6a4e5ap-89,   // -1/26!
    0x1.0a18a2635085dp-98,    // +1/28!
    -0x1.3932c5047d60ep-108,  // -1/30!
};

template <std::size_t head_size, std::size_t tail_size>
double_double series(double_double z, const std::array<double_double, head_size>& head,
                     const std::array<double, tail_size>& tail) {
  double small = tail[tail_size - 1];
  for (std::size_t i = tail_size - 1; i-- > 0;) small = tail[i] + z.hi * small;
  double_double sum = {small, 0.0};
  for (std::size_t i = head_size; i-- > 0;) sum = add(head[i], multiply(z, sum));
  return sum;
}

// x = k*pi/2 + r with |r| <= pi/4 (a whisker more where x*2/pi rounds), and
// the quarter turn k mod 4.
struct reduced {
  double_double r;
  int quarter;
};

reduced reduce(double x) {
  // Adding and taking away 1.5 * 2^52 rounds to a whole number, ties to even.
  constexpr double rounder = 0x1.8p52;
  double k = std::fabs(x) < 0x1p50 ? (x * two_over_pi + rounder) - rounder : std::nearbyint(x * two_over_pi);
  double_double r = add({x, 0.0}, negated(two_product(k, half_pi[0])));
  r = add(r, negated(two_product(k, half_pi[1])));
  r = add(r, {-(k * half_pi[2]), 0.0});
  int quarter = std::fabs(k) < 0x1p62 ? static_cast<int>(static_cast<long long>(k) & 3)
                                      : static_cast<int>(std::fmod(k, 4.0) + 4) & 3;
  return {r, quarter};
}

double sine_near_zero(double_double r) { return multiply(r, series(multiply(r, r), sine_head, sine_tail)).hi; }

double cosine_near_zero(double_double r) { return series(multiply(r, r), cosine_head, cosine_tail).hi; }

}  // namespace

double portable_sin(double x) {
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of zero
  reduced a = reduce(x);
  switch (a.quarter) {
    case 0: return sine_near_zero(a.r);
    case 1: return cosine_near_zero(a.r);
    case 2: return -sine_near_zero(a.r);
    default: return -cosine_near_zero(a.r);
  }
}

double portable_cos(double x) {
  if (!std::isfinite(x)) return x - x;
  reduced a = reduce(x);
  switch (a.quarter) {
    case 0: return cosine_near_zero(a.r);
    case 1: return -sine_near_zero(a.r);
    case 2: return -cosine_near_zero(a.r);
    default: return sine_near_zero(a.r);
  }
}
