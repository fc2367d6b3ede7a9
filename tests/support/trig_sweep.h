// Every argument the game's rules give sine and cosine, for the sweeps that
// hold platform/portable_trig.h to the native library and the browser build
// to the native one, and a digest of the results' bits.
#pragma once

#include <cstdint>
#include <cstring>

#include "core/game_constants.h"
#include "platform/portable_trig.h"

enum class trig_function { sine, cosine };

inline double portable_trig(trig_function f, double x) {
  return f == trig_function::sine ? portable_sin(x) : portable_cos(x);
}

// The launch: the sine and cosine of deg_to_rad * a, a = 90 - angle, negated
// for player 2. Swept over every whole degree from -360 to 360; game_asks
// marks those the angles' limits allow.
template <class visit_function>
void for_each_launch_argument(visit_function&& visit) {
  for (int a = -360; a <= 360; ++a) {
    const bool game_asks = (90 - a >= min_angle && 90 - a <= max_angle) || (90 + a >= min_angle && 90 + a <= max_angle);
    visit(trig_function::sine, deg_to_rad * a, game_asks);
    visit(trig_function::cosine, deg_to_rad * a, game_asks);
  }
}

// The hills' flanks: the cosine of a single-precision running sum from -180
// or from 0 in steps of 180/n, n the flank's columns plus one, as the ground
// shapes them. Swept for every n from 2 to 1001; game_asks marks n from 21
// to 681, where the scene can put the hill's feet and peak.
template <class visit_function>
void for_each_flank_argument(visit_function&& visit) {
  for (int n = 2; n <= 1001; ++n) {
    const bool game_asks = n >= 21 && n <= 681;
    for (float start : {-180.0f, 0.0f}) {
      float angle = start;
      float step = 180.0f / static_cast<float>(n);
      for (int column = 1; column <= n - 2; ++column) {
        angle = angle + step;
        visit(deg_to_rad * angle, game_asks);
      }
    }
  }
}

// FNV-1a, 64 bits, over the results' bits, least significant byte first.
class trig_digest {
 public:
  void add(double result) {
    std::uint64_t bits;
    std::memcpy(&bits, &result, sizeof bits);
    for (int i = 0; i < 8; ++i) {
      value_ = (value_ ^ ((bits >> (8 * i)) & 0xff)) * 0x100000001b3u;
    }
  }
  std::uint64_t value() const { return value_; }

 private:
  std::uint64_t value_ = 0xcbf29ce484222325u;
};

struct trig_sweep_result {
  int values = 0;
  std::uint64_t digest = 0;
};

// portable_sin and portable_cos over the launch, then over the flanks.
inline trig_sweep_result sweep_portable_trig() {
  trig_digest digest;
  int values = 0;
  for_each_launch_argument([&](trig_function f, double x, bool) {
    digest.add(portable_trig(f, x));
    ++values;
  });
  for_each_flank_argument([&](double x, bool) {
    digest.add(portable_cos(x));
    ++values;
  });
  return {values, digest.value()};
}

// What every build's sweep gives.
inline constexpr int trig_sweep_values = 1000442;
inline constexpr std::uint64_t expected_trig_digest = 0x78aec90ceac6ed15;
