#include "platform/portable_trig.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>

#include "platform/rounding.h"
#include "support/trig_sweep.h"

namespace {

std::uint64_t bits_of(double x) {
  std::uint64_t bits;
  std::memcpy(&bits, &x, sizeof bits);
  return bits;
}

}  // namespace

// Every launch: the sines and cosines are the native library's bit for bit,
// so every shot flies as it did.
TEST(portable_trig, gives_the_native_library_bits_for_every_launch) {
  int mismatches = 0;
  for_each_launch_argument([&](trig_function f, double x, bool) {
    const double native = f == trig_function::sine ? std::sin(x) : std::cos(x);
    if (bits_of(portable_trig(f, x)) != bits_of(native) && ++mismatches <= 10) {
      ADD_FAILURE() << (f == trig_function::sine ? "sin " : "cos ") << std::hexfloat << x;
    }
  });
  EXPECT_EQ(mismatches, 0);
}

// Every hill: glibc misses correct rounding on about one flank cosine in 800,
// and there these round the other way, but no height of any field moves.
// The height is round_even(amplitude * cosine + middle), amplitude = rise / 2
// and middle a multiple of 1/2: it can only round apart where the two
// products lie in different half-unit intervals or near an end of one.
TEST(portable_trig, shapes_every_hill_as_the_native_library_does) {
  int differing_cosines = 0;
  int rises_checked_foot_by_foot = 0;
  for_each_flank_argument([&](double x, bool) {
    const double ours = portable_cos(x);
    const double native = std::cos(x);
    if (bits_of(ours) == bits_of(native)) return;
    ++differing_cosines;
    for (int rise = 1; rise <= 1000; ++rise) {
      const float amplitude = static_cast<float>(rise) / 2.0f;
      const double twice_ours = 2 * (amplitude * ours);
      const double twice_native = 2 * (amplitude * native);
      const bool clear_of_the_ends = std::floor(twice_ours) == std::floor(twice_native) &&
                                     std::fabs(twice_ours - std::nearbyint(twice_ours)) > 1e-9 &&
                                     std::fabs(twice_native - std::nearbyint(twice_native)) > 1e-9;
      if (clear_of_the_ends) continue;
      ++rises_checked_foot_by_foot;
      for (int foot = 0; foot + rise <= 1000; ++foot) {
        const float middle = amplitude + static_cast<float>(foot);
        EXPECT_EQ(round_even(amplitude * ours + middle), round_even(amplitude * native + middle))
            << std::hexfloat << x << " rise " << rise << " foot " << foot;
      }
    }
  });
  EXPECT_LT(differing_cosines, 2000);
  std::printf("flank cosines a last bit off glibc's: %d; rises checked foot by foot: %d\n", differing_cosines,
              rises_checked_foot_by_foot);
}

// The digest the browser build's sweep must give too (tests/web/trig_sweep).
TEST(portable_trig, sweeps_to_the_digest_every_build_gives) {
  const trig_sweep_result sweep = sweep_portable_trig();
  EXPECT_EQ(sweep.values, trig_sweep_values);
  EXPECT_EQ(sweep.digest, expected_trig_digest) << std::hex << sweep.digest;
}

TEST(portable_trig, keeps_the_symmetries_and_the_special_values) {
  EXPECT_EQ(bits_of(portable_sin(0.0)), bits_of(0.0));
  EXPECT_EQ(bits_of(portable_sin(-0.0)), bits_of(-0.0));
  EXPECT_EQ(portable_cos(0.0), 1.0);
  EXPECT_EQ(portable_cos(-0.0), 1.0);
  for (double x : {std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity(),
                   std::numeric_limits<double>::quiet_NaN()}) {
    EXPECT_TRUE(std::isnan(portable_sin(x)));
    EXPECT_TRUE(std::isnan(portable_cos(x)));
  }
  for (double x = 1e-9; x < 20; x = x * 1.37 + 1e-3) {
    EXPECT_EQ(portable_sin(-x), -portable_sin(x)) << x;
    EXPECT_EQ(portable_cos(-x), portable_cos(x)) << x;
  }
}

// Off the game's arguments the two may round a last bit apart now and then;
// never further, near zero, at the quarter turns or far out.
TEST(portable_trig, stays_within_an_ulp_of_the_native_library_far_and_near) {
  for (double x : {1e-300, 1e-20, 1e-8, 0.5, 0.7853981633974483, 0x1.921fb54442d18p+0, 3.141592653589793, 100.0,
                   12345.678, 1e5, 1e6}) {
    for (double v : {x, -x}) {
      for (trig_function f : {trig_function::sine, trig_function::cosine}) {
        const double native = f == trig_function::sine ? std::sin(v) : std::cos(v);
        const double ulp = std::max(std::nextafter(native, 2.0) - native, native - std::nextafter(native, -2.0));
        EXPECT_LE(std::fabs(portable_trig(f, v) - native), ulp) << std::hexfloat << v;
      }
    }
  }
}
