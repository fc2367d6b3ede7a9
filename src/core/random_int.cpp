#include "core/random_int.h"

#include <cmath>

#include "platform/devices.h"

// Needs a draw below 1 to stay within hi: for 1..6, 0.5 gives 1 + floor(3.0) = 4.
int random_int(int lo, int hi) {
  double r = random_real();
  return lo + static_cast<int>(std::floor((hi - lo + 1) * r));
}
