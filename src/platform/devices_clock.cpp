// The time of day and the date: the host tells them as they were when the
// program started, and the host's clock says how much time has passed since.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>

#include "platform/devices.h"
#include "platform/host.h"
#include "platform/journal_hooks.h"

namespace {

constexpr double seconds_per_day = 86400;

double seconds_since_start_midnight() {
  return journal_start_seconds(host_start_seconds_since_midnight()) + journal_elapsed(host_now());
}

double seconds_of_day() {
  double of_day = std::fmod(seconds_since_start_midnight(), seconds_per_day);
  return of_day < 0 ? of_day + seconds_per_day : of_day;
}

std::string live_date_text() {
  int year = 0, month = 0, day = 0;
  journal_start_date(year, month, day);
  using namespace std::chrono;
  auto days_passed = static_cast<int>(std::floor(seconds_since_start_midnight() / seconds_per_day));
  year_month_day today{sys_days{std::chrono::year{year} / month / day} + std::chrono::days{days_passed}};
  char text[32];
  std::snprintf(text, sizeof text, "%02u-%02u-%04d", static_cast<unsigned>(today.month()),
                static_cast<unsigned>(today.day()), static_cast<int>(today.year()));
  return text;
}

std::string live_time_text() {
  // A clock shows the seconds that have fully passed: 23:59:59.7 is still
  // 23:59:59, never 24:00:00.
  int second_of_day = std::clamp(static_cast<int>(std::floor(seconds_of_day())), 0, 86399);
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d", second_of_day / 3600, second_of_day / 60 % 60,
                second_of_day % 60);
  return text;
}

}  // namespace

// What the program reads of the clock is what a replay must read again.
double clock_seconds() { return journal_clock(seconds_of_day()); }
std::string date_text() { return journal_date(live_date_text()); }
std::string time_text() { return journal_time(live_time_text()); }
