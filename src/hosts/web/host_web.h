// What the browser host is started with: the page's options and the clock.
#pragma once

#include <cstdint>

#include "hosts/common/local_clock.h"

struct web_options {
  bool seed_fixed = false;  // ?seed=N
  std::uint64_t seed = 0;
  bool clock_fixed = false;  // ?clock=YYYY-MM-DD HH:MM:SS, else the desktop's
  local_start_clock start_clock;
  bool mouse = true;  // ?no-mouse: no mouse driver
  bool sound = true;  // ?no-sound: the page makes no sound; the game keeps its pace
};

// Called by main before the program runs.
void web_host_start(const web_options& options);
// The page's events and a due frame, without a sleep (while an online set waits for the network).
void web_host_offer_input();
