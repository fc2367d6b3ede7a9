/*
 * Computes sine and cosine with the same bits on every IEEE double machine. The argument is first
 * reduced to a small remainder r and a quarter turn, and the quarter decides which of the two
 * functions of r is taken and with what sign. That function is tried the quick way, with a table
 * and a short series; if the result lies too near a rounding boundary, a long series computes it
 * again. Between these steps values travel as unevaluated sums of two doubles, so that rounding
 * errors are carried along instead of lost.
 */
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

// With the larger operand first, s - a is exact, so the second part is just what rounding lost.
// For a = 2^53 and b = 1 the sum rounds to 2^53 and lo keeps the 1.
double_double fast_two_sum(double a, double b) {  // |a| >= |b| or a == 0
  double s = a + b;
  return {s, b - (s - a)};
}

// Needs no order of size, at the price of three more operations. b_part is what arrived of b in s;
// the two brackets recover what was lost of a and of b. For a = 1 and b = 2^53, hi is 2^53 and lo
// is 1.
double_double two_sum(double a, double b) {
  double s = a + b;
  double b_part = s - a;
  return {s, (a - (s - b_part)) + (b - b_part)};
}

// Dekker: a into two halves of 26 bits whose products are exact.
double_double split(double a) {
  double c = 134217729.0 * a;  // 2^27 + 1
  // The order of operations is the whole method: simplified as algebra, c - (c - a) would be just
  // a, lo would be 0, and the products of the halves would no longer be exact.
  double hi = c - (c - a);
  return {hi, a - hi};
}

double_double two_product(double a, double b) {
  double p = a * b;
  double_double as = split(a);
  double_double bs = split(b);
  // Takes the rounded product away from the four exact partial products, largest first, so that
  // each step cancels without rounding. Short of overflow and underflow, p + error is exactly a *
  // b.
  double error = ((as.hi * bs.hi - p) + as.hi * bs.lo + as.lo * bs.hi) + as.lo * bs.lo;
  return {p, error};
}

double_double add(double_double a, double_double b) {
  double_double s = two_sum(a.hi, b.hi);
  double_double t = two_sum(a.lo, b.lo);
  // The high and low parts were summed separately, each with its own error. They are folded in by
  // size, and each fast_two_sum restores a small lo under hi, which the next step relies on.
  s = fast_two_sum(s.hi, s.lo + t.hi);
  return fast_two_sum(s.hi, s.lo + t.lo);
}

double_double negated(double_double a) { return {-a.hi, -a.lo}; }

double_double multiply(double_double a, double_double b) {
  double_double p = two_product(a.hi, b.hi);
  // a.lo * b.lo is left out: it is about 2^-106 of the product, below what the pair can hold.
  return fast_two_sum(p.hi, p.lo + (a.hi * b.lo + a.lo * b.hi));
}

// pi/2 in three parts, 161 bits in all.
constexpr std::array<double, 3> half_pi = {0x1.921fb54442d18p+0, 0x1.1a62633145c07p-54, -0x1.f1976b7ed8fbcp-110};
// One double is enough here, because it serves only to choose k. An error in it can at most pick
// the neighbouring k near a tie, and r is then worked out from that same k.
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
// Carries on where sine_head stops: entry 0 belongs to z^8. The cosine's tail starts at z^9, since
// its head has nine entries.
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

// Horner's scheme from the highest power down. The tail uses only z.hi in plain doubles; the head
// then goes on in pairs, and its first multiplication by z lifts the tail to the right power. For
// the sine the result is sin(r)/r, for the cosine cos(r) itself.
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
  // For x = 2, x * 2/pi is 1.273, so k is 1 and r is 2 - 1.5708 = 0.4292. Below 2^50 the sum with
  // the rounder stays between 2^52 and 2^53, where doubles are whole numbers apart; larger values
  // would leave that range and take nearbyint instead.
  double k = std::fabs(x) < 0x1p50 ? (x * two_over_pi + rounder) - rounder : std::nearbyint(x * two_over_pi);
  // Near a multiple of pi/2 the leading digits cancel and the later parts of pi/2 supply what
  // remains. So the first two products are kept exact, and they are subtracted from the largest
  // down.
  double_double r = add({x, 0.0}, negated(two_product(k, half_pi[0])));
  r = add(r, negated(two_product(k, half_pi[1])));
  r = add(r, {-(k * half_pi[2]), 0.0});
  // The mask also suits negative k: -1 & 3 is 3, the same quarter turn counted forwards. From 2^62
  // on the cast could overflow a long long, so fmod takes the remainder there.
  int quarter = std::fabs(k) < 0x1p62 ? static_cast<int>(static_cast<long long>(k) & 3)
                                      : static_cast<int>(std::fmod(k, 4.0) + 4) & 3;
  return {r, quarter};
}

// The long way, to about 2^-100.
double sine_near_zero(double_double r) { return multiply(r, series(multiply(r, r), sine_head, sine_tail)).hi; }

// No factor r as in the sine, because this series starts at 1. Taking .hi is the one final
// rounding to a double.
double cosine_near_zero(double_double r) { return series(multiply(r, r), cosine_head, cosine_tail).hi; }

// The quick way, good to about 2^-62: sin and cos of j/64 from a table, and
// short series for the rest, |s| <= 1/128, in plain doubles. Where that is
// too close to halfway between two doubles to say which way the exact value
// rounds, the long series above decides.
struct sine_cosine {
  double_double sine;
  double_double cosine;
};

// Entry j holds sin and cos of j/64 as pairs, since a value rounded to one double would already
// spoil the 2^-62 that quick_error promises.
constexpr std::array<sine_cosine, 53> sixty_fourths = {{
    {{0.0, 0.0}, {0x1.0000000000000p+0, 0.0}},                                                         // 0/64
    {{0x1.fffaaaaeeeed5p-7, -0x1.2ab639a9f0776p-63}, {0x1.fff000155549fp-1, 0x1.28a28a03a5ef3p-55}},   // 1/64
    {{0x1.ffeaaaeeee86fp-6, -0x1.cd406fb224ae2p-60}, {0x1.ffc00155527d3p-1, -0x1.3b54492d89b5bp-55}},  // 2/64
    {{0x1.7fdc01032fba9p-5, -0x1.599bdf46e997ap-59}, {0x1.ff7006bfdf99fp-1, -0x1.8b3b560648d5fp-56}},  // 3/64
    {{0x1.ffaaaeeed4edbp-5, -0x1.2d16d32684b69p-59}, {0x1.ff0015549f4d3p-1, 0x1.328387b99426fp-55}},   // 4/64
    {{0x1.3facb12d1755bp-4, -0x1.921915299468bp-58}, {0x1.fe7034129ef6fp-1, -0x1.cbf4337c96f97p-57}},  // 5/64
    {{0x1.7f701032550e4p-4, 0x1.afc2d1800501ap-60}, {0x1.fdc06bf7e6b9bp-1, 0x1.31902b535f8dbp-55}},    // 6/64
    {{0x1.bf1b78568391dp-4, 0x1.e91841dea4cc8p-58}, {0x1.fcf0c800e99b1p-1, 0x1.ea3d786d186acp-57}},    // 7/64
    {{0x1.feaaeee86ee36p-4, -0x1.afcb2bcc6f03bp-59}, {0x1.fc015527d5bd3p-1, 0x1.b68f35094efb8p-55}},   // 8/64
    {{0x1.1f0d3d7afceafp-3, -0x1.6ef95099769a5p-57}, {0x1.faf22263c4bd3p-1, -0x1.52ace133a2769p-58}},  // 9/64
    {{0x1.3eb312c5d66cbp-3, 0x1.47d666b66cb91p-57}, {0x1.f9c340a7cc428p-1, 0x1.c5b6b063b7462p-55}},    // 10/64
    {{0x1.5e44fcfa126f3p-3, -0x1.6f443063f89b6p-57}, {0x1.f874c2e1eecf6p-1, -0x1.c6514e1332b16p-55}},  // 11/64
    {{0x1.7dc102fbaf2b5p-3, 0x1.5ab50e23c97c3p-59}, {0x1.f706bdf9ece1cp-1, -0x1.698c80c36dcb4p-55}},   // 12/64
    {{0x1.9d252d0cec312p-3, 0x1.9c43d80b1137dp-58}, {0x1.f57948cff6797p-1, 0x1.e3a0d3e03b1d4p-57}},    // 13/64
    {{0x1.bc6f84edc6199p-3, 0x1.9c1a56a7b0cabp-57}, {0x1.f3cc7c3b3d16ep-1, -0x1.21a3ad28a3494p-57}},   // 14/64
    {{0x1.db9e15fb5a5d0p-3, -0x1.32e20d6cc6fc2p-57}, {0x1.f20073086649fp-1, 0x1.b940416c1984bp-56}},   // 15/64
    {{0x1.faaeed4f31577p-3, -0x1.15d88508e32b8p-57}, {0x1.f01549f7deea1p-1, 0x1.d3c1e99e5cafdp-55}},   // 16/64
    {{0x1.0cd00cef36436p-2, -0x1.9fb0a0c93e2b4p-56}, {0x1.ee0b1fbc0f11cp-1, -0x1.bfd2380bbc3b1p-59}},  // 17/64
    {{0x1.1c37d64c6b876p-2, 0x1.46076fe0dcff4p-56}, {0x1.ebe214f76efa8p-1, -0x1.02f9f12ba543ep-55}},   // 18/64
    {{0x1.2b8ddc43eb49fp-2, 0x1.1553899f2d807p-57}, {0x1.e99a4c3a7cd83p-1, -0x1.2264b1bc53ce8p-55}},   // 19/64
    {{0x1.3ad129769d3d8p-2, 0x1.03d550487839ap-63}, {0x1.e733ea0193d40p-1, -0x1.6428b3546ce13p-55}},   // 20/64
    {{0x1.4a00c9b0f3d20p-2, 0x1.823ba6bb08eadp-56}, {0x1.e4af14b2a449cp-1, -0x1.68ca02e8a6833p-55}},   // 21/64
    {{0x1.591bc9fa2f597p-2, 0x1.7c74bac3fe0cbp-57}, {0x1.e20bf49acd6c1p-1, -0x1.660aec7ef636bp-58}},   // 22/64
    {{0x1.682138a38d7f7p-2, -0x1.d889202444aadp-56}, {0x1.df4ab3ebd875ep-1, -0x1.e2d8a7e6736c4p-55}},  // 23/64
    {{0x1.7710255764214p-2, -0x1.6ead7314bb6cep-57}, {0x1.dc6b7eb995912p-1, 0x1.4b364776dcd35p-58}},   // 24/64
    {{0x1.85e7a12826949p-2, 0x1.8a40e9b5face0p-56}, {0x1.d96e82f71a9dcp-1, 0x1.ff61bd5d2039dp-55}},    // 25/64
    {{0x1.94a6be9f546c5p-2, -0x1.69ce13e683f58p-56}, {0x1.d653f073e4040p-1, -0x1.76236434bec37p-55}},  // 26/64
    {{0x1.a34c91cc50ccap-2, -0x1.a310e3b50cecdp-58}, {0x1.d31bf8d8d7c06p-1, 0x1.e60dd3089cbddp-56}},   // 27/64
    {{0x1.b1d8305321617p-2, -0x1.ae242cb99f519p-56}, {0x1.cfc6cfa52ad9fp-1, 0x1.8b5b5508f2a0dp-55}},   // 28/64
    {{0x1.c048b17b140a3p-2, 0x1.19fe6757e9fa7p-57}, {0x1.cc54aa2b2972ep-1, 0x1.4ee162ba83a98p-57}},    // 29/64
    {{0x1.ce9d2e3d4a51fp-2, -0x1.2fc8a12dae298p-57}, {0x1.c8c5bf8ce1a84p-1, 0x1.ab3d1a1590123p-56}},   // 30/64
    {{0x1.dcd4c15329c9ap-2, 0x1.0d4c6e171fd9ap-56}, {0x1.c51a48b8b175ep-1, -0x1.1bbb43b9aa880p-57}},   // 31/64
    {{0x1.eaee8744b05f0p-2, -0x1.789b43c9b027dp-58}, {0x1.c1528065b7d50p-1, -0x1.892111312e828p-55}},  // 32/64
    {{0x1.f8e99e76abc97p-2, 0x1.9d950af2d00a3p-58}, {0x1.bd6ea310294f5p-1, 0x1.31bbcc88c109dp-56}},    // 33/64
    {{0x1.0362939c69955p-1, -0x1.2d8cd78397b01p-55}, {0x1.b96eeef58840ep-1, 0x1.45a3cc78fade0p-58}},   // 34/64
    {{0x1.0a4021e9e1001p-1, -0x1.6f643a13914f6p-55}, {0x1.b553a410c104ep-1, 0x1.8ff7947027a15p-58}},   // 35/64
    {{0x1.110d0c4b69c3bp-1, 0x1.d918998809981p-55}, {0x1.b11d04162a4c6p-1, 0x1.1dd561efbc0c2p-56}},    // 36/64
    {{0x1.17c8e5f2eedb0p-1, 0x1.35e57102e2488p-57}, {0x1.accb526f69de5p-1, 0x1.8fb6a8dd6b6ccp-55}},    // 37/64
    {{0x1.1e7343236574cp-1, 0x1.22a3fa4f41d5ap-56}, {0x1.a85ed4373e02dp-1, 0x1.9be06385ec792p-57}},    // 38/64
    {{0x1.250bb93788bbbp-1, 0x1.ea3d02457bccep-56}, {0x1.a3d7d0352bdcfp-1, -0x1.68dbaeca19669p-55}},   // 39/64
    {{0x1.2b91dea88421ep-1, -0x1.fa371db216ab0p-55}, {0x1.9f368ed912f85p-1, -0x1.1d200c5791606p-55}},  // 40/64
    {{0x1.32054b148bc4fp-1, 0x1.f6b42095a135bp-55}, {0x1.9a7b5a36a6514p-1, 0x1.722cfcc9fa7a9p-55}},    // 41/64
    {{0x1.386597456282bp-1, -0x1.10fada93b07a8p-56}, {0x1.95a67e00cb1fdp-1, -0x1.0befda21f862dp-55}},  // 42/64
    {{0x1.3eb25d36cd53ap-1, -0x1.be570e1570fc0p-58}, {0x1.90b84784ddaf7p-1, -0x1.0feb10ab93b87p-56}},  // 43/64
    {{0x1.44eb381cf386bp-1, -0x1.3ed6c1e6a5505p-55}, {0x1.8bb105a5dc900p-1, 0x1.863e03e9474c1p-55}},   // 44/64
    {{0x1.4b0fc46aab761p-1, 0x1.0da05738cc59cp-61}, {0x1.869108d77a6c6p-1, 0x1.338ffe2bfe9ddp-56}},    // 45/64
    {{0x1.511f9fd7b351cp-1, -0x1.5c0e861c48831p-55}, {0x1.8158a31916d5dp-1, -0x1.de8b90b8228dep-57}},  // 46/64
    {{0x1.571a6966d59b3p-1, 0x1.c843b4d0fb197p-58}, {0x1.7c0827f09e54fp-1, -0x1.c73d6d72aee68p-57}},   // 47/64
    {{0x1.5cffc16bf8f0dp-1, 0x1.96cb370eb578ap-55}, {0x1.769fec655211fp-1, -0x1.827d5cf8c68c5p-57}},   // 48/64
    {{0x1.62cf49921ac79p-1, -0x1.edd9855b6241ap-55}, {0x1.712046fa77678p-1, 0x1.425b0a5029c81p-55}},   // 49/64
    {{0x1.6888a4e134b2fp-1, -0x1.6b7d37644d5e6p-55}, {0x1.6b898fa9efb5dp-1, 0x1.15ac786ccf4b2p-56}},   // 50/64
    {{0x1.6e2b77c40bde1p-1, -0x1.0e729857fad53p-56}, {0x1.65dc1fdeb8cbap-1, -0x1.97c1b47337c77p-58}},  // 51/64
    {{0x1.73b7680dea578p-1, -0x1.2248306dc12a2p-56}, {0x1.6018526f563dfp-1, 0x1.46ca5e0e432d0p-55}},   // 52/64
}};

constexpr double quick_error = 0x1p-62;

// ok when hi + lo, give or take quick_error of it, rounds to hi either way.
struct quick_result {
  // Means something only when ok is true; a refused argument leaves 0.0 here.
  double value;
  bool ok;
};

quick_result settled(double_double v) {
  const double e = quick_error * std::fabs(v.hi);
  // Around 1, halfway to the next double is 2^-53. With lo = 2^-60 both sums give 1 again and the
  // result stands; with lo = 2^-53 adding e crosses the halfway point, so ok is false. A NaN fails
  // as well, as it equals nothing.
  const bool ok = v.hi + (v.lo - e) == v.hi && v.hi + (v.lo + e) == v.hi;
  return {v.hi, ok};
}

// sin (sine true) or cos of r, |r.hi| <= pi/4 and a whisker.
quick_result quick_near_zero(double_double r, bool sine) {
  // The table holds no negative angles. Sine is odd, so its sign is put back at the end; cosine is
  // even and needs nothing more.
  const bool negative = r.hi < 0;
  if (negative) r = negated(r);
  // Keeps j inside the table: just under 0.8 gives at most 51.7, so j is 51 and the last entry is
  // 52. The negated form turns a NaN away before it is cast to int.
  if (!(r.hi < 0.8)) return {0.0, false};  // only where x is far out of range
  // The nearest 64th: 0.4292 * 64 + 0.5 is 27.97, so j is 27, and 0.4292 - 27/64 leaves s =
  // 0.0073, within 1/128.
  const int j = static_cast<int>(r.hi * 64 + 0.5);
  const sine_cosine& t = sixty_fourths[j];
  const double_double s = two_sum(r.hi - j * 0x1p-6, r.lo);  // the difference is exact
  const double z = s.hi * s.hi;
  // sin s = s + s * sine_rest, cos s = 1 + cosine_rest
  const double sine_rest = z * (sine_head[1].hi + z * (sine_head[2].hi + z * sine_head[3].hi));
  // What sin s has beyond s.hi. It is kept apart because s.hi goes into an exact product below,
  // while this much smaller part can be multiplied in plain doubles.
  const double sine_low = s.lo + s.hi * sine_rest;
  // The last term accounts for s.lo: half the square of s.hi + s.lo is half of z plus s.hi * s.lo,
  // the square of s.lo being negligible.
  const double cosine_rest = z * (cosine_head[1].hi + z * (cosine_head[2].hi + z * cosine_head[3].hi)) - s.hi * s.lo;
  double_double v;
  if (sine) {  // sin t cos s + cos t sin s
    // The two largest terms, sin t and cos t * s.hi, are multiplied and added without loss. The
    // corrections are small enough for plain doubles and join the low part at the end.
    const double_double p = two_product(t.cosine.hi, s.hi);
    const double_double head = two_sum(t.sine.hi, p.hi);
    const double low = t.sine.lo + p.lo + t.cosine.lo * s.hi + t.sine.hi * cosine_rest + t.cosine.hi * sine_low;
    v = fast_two_sum(head.hi, head.lo + low);
    if (negative) v = negated(v);
  } else {  // cos t cos s - sin t sin s
    const double_double p = two_product(t.sine.hi, s.hi);
    // Same plan as for the sine with the product subtracted, hence the minus before p.lo and the
    // sine terms in `low`. No sign is restored.
    const double_double head = two_sum(t.cosine.hi, -p.hi);
    const double low = t.cosine.lo - p.lo - t.sine.lo * s.hi + t.cosine.hi * cosine_rest - t.sine.hi * sine_low;
    v = fast_two_sum(head.hi, head.lo + low);
  }
  return settled(v);
}

// The quick value is used only when its rounding is settled; otherwise the long series starts
// again from the same r, not from the quick result.
double sine_of(double_double r) {
  const quick_result q = quick_near_zero(r, true);
  return q.ok ? q.value : sine_near_zero(r);
}

double cosine_of(double_double r) {
  const quick_result q = quick_near_zero(r, false);
  return q.ok ? q.value : cosine_near_zero(r);
}

}  // namespace

double portable_sin(double x) {
  // Infinity minus infinity is NaN, and a NaN stays one. reduce() needs a finite x.
  if (!std::isfinite(x)) return x - x;
  if (x == 0) return x;  // keeps the sign of zero
  reduced a = reduce(x);
  // Each quarter turn moves sin to cos, -sin and -cos in turn. For x = 2 the quarter is 1 and the
  // result is cos(0.4292) = 0.9093.
  switch (a.quarter) {
    case 0: return sine_of(a.r);
    case 1: return cosine_of(a.r);
    case 2: return -sine_of(a.r);
    default: return -cosine_of(a.r);
  }
}

double portable_cos(double x) {
  if (!std::isfinite(x)) return x - x;
  reduced a = reduce(x);
  // One quarter turn ahead of the sine's cases: x = 2 gives -sin(0.4292) = -0.4161. Zero needs no
  // case of its own, as it reduces to r = 0 in quarter 0 and yields 1.
  switch (a.quarter) {
    case 0: return cosine_of(a.r);
    case 1: return -sine_of(a.r);
    case 2: return -cosine_of(a.r);
    default: return sine_of(a.r);
  }
}
