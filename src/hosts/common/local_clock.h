// The desktop's local time of day and date, as a host reports them for the
// moment the program starts.
#pragma once

struct local_start_clock {
  double seconds_since_midnight = 0;
  int year = 2000, month = 1, day = 1;
};

local_start_clock read_local_clock();
