// The scale the window opens at for --scale N. A window larger than the
// desktop opens partly off it, its title bar and close button out of reach,
// so a scale that does not fit gives way to the largest that does.
#pragma once

#include <string>
#include <vector>

#include "hosts/sdl/window_settings.h"

struct scale_fit {
  int scale = 0;     // the scale to open at; 0 when none was asked for
  std::string note;  // what the player is told when the asked scale gave way; "" otherwise
};

// `usable` are the displays' usable areas; the window opens centred on the
// first. Without any area known, the asked scale stands.
scale_fit fit_requested_scale(int requested, const std::vector<desktop_area>& usable);
