// The sweep of platform/portable_trig.h in the browser build, run under
// node: it must give the native build's digest. It also says how often this
// build's own library rounds sine and cosine otherwise, for the record.
#include <cinttypes>
#include <cmath>
#include <cstdio>

#include "support/trig_sweep.h"

int main() {
  const trig_sweep_result sweep = sweep_portable_trig();
  // How many of what the game can ask this build's library gives otherwise:
  // launch values, flank values.
  int launch_asked = 0;
  int launch_differs = 0;
  int flank_asked = 0;
  int flank_differs = 0;
  for_each_launch_argument([&](trig_function f, double x, bool asked) {
    const double library = f == trig_function::sine ? std::sin(x) : std::cos(x);
    launch_asked += asked ? 1 : 0;
    launch_differs += asked && library != portable_trig(f, x) ? 1 : 0;
  });
  for_each_flank_argument([&](double x, bool asked) {
    flank_asked += asked ? 1 : 0;
    flank_differs += asked && std::cos(x) != portable_cos(x) ? 1 : 0;
  });
  std::printf("%d values, digest %016" PRIx64 " (expected %016" PRIx64 ")\n", sweep.values, sweep.digest,
              expected_trig_digest);
  std::printf(
      "this build's own library rounds otherwise %d of the game's %d launch values, %d of its %d flank values\n",
      launch_differs, launch_asked, flank_differs, flank_asked);
  const bool same = sweep.values == trig_sweep_values && sweep.digest == expected_trig_digest;
  if (!same) std::printf("the digest differs from the native build's\n");
  return same ? 0 : 1;
}
