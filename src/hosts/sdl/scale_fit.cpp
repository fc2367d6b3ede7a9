/*
 * Lowers an asked window scale to the largest that fits the first usable area, with a note for the
 * player.
 */
#include "hosts/sdl/scale_fit.h"

scale_fit fit_requested_scale(int requested, const std::vector<desktop_area>& usable) {
  scale_fit fit;
  fit.scale = requested;
  if (requested <= 0 || usable.empty()) return fit;
  const desktop_area& area = usable.front();
  const int largest = fitting_scale(area);
  // On a 1920 x 1040 area the largest is 2, so 3 becomes 2. An asked 1 stands on any area.
  if (requested <= largest) return fit;
  fit.scale = largest;
  fit.note = "--scale " + std::to_string(requested) + " (" + std::to_string(640 * requested) + " x " +
             std::to_string(480 * requested) + ") does not fit the desktop (" + std::to_string(area.w) + " x " +
             std::to_string(area.h) + " usable); the window opens at --scale " + std::to_string(largest) + " (" +
             std::to_string(640 * largest) + " x " + std::to_string(480 * largest) + ")";
  return fit;
}
