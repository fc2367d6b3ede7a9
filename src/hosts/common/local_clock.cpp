/*
 * Splits one reading of the system clock into the local date and the seconds since midnight.
 */
#include "hosts/common/local_clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

local_start_clock read_local_clock() {
  const auto wall = std::chrono::system_clock::now();
  const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
  std::tm local{};
  localtime_r(&seconds, &local);
  const double fraction = std::chrono::duration<double>(wall - std::chrono::system_clock::from_time_t(seconds)).count();
  local_start_clock clock;
  // At 13:30:05.25 this gives 46800 + 1800 + 5 + 0.25 = 48605.25; a negative fraction counts as
  // zero.
  clock.seconds_since_midnight = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + std::max(0.0, fraction);
  clock.year = local.tm_year + 1900;
  clock.month = local.tm_mon + 1;
  clock.day = local.tm_mday;
  return clock;
}
