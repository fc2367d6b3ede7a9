#include "hosts/common/host_options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace {

bool leap_year(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

}  // namespace

bool parse_seed_option(const std::string& text, std::uint64_t& seed) {
  char* end = nullptr;
  errno = 0;
  const unsigned long long value = std::strtoull(text.c_str(), &end, 10);
  if (text.empty() || text[0] == '-' || *end != '\0' || errno != 0) return false;
  seed = value;
  return true;
}

bool parse_clock_option(const std::string& text, int (&parts)[6]) {
  char tail = 0;
  if (std::sscanf(text.c_str(), "%4d-%2d-%2d %2d:%2d:%2d%c", &parts[0], &parts[1], &parts[2], &parts[3], &parts[4],
                  &parts[5], &tail) != 6) {
    return false;
  }
  static const int month_days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const int year = parts[0], month = parts[1], day = parts[2];
  if (year < 1 || month < 1 || month > 12 || day < 1) return false;
  const int days = month_days[month - 1] + (month == 2 && leap_year(year) ? 1 : 0);
  return day <= days && parts[3] >= 0 && parts[3] < 24 && parts[4] >= 0 && parts[4] < 60 && parts[5] >= 0 &&
         parts[5] < 60;
}
