// --scale gives way to the largest scale that fits the desktop, and says so.
#include <gtest/gtest.h>

#include <vector>

#include "hosts/sdl/scale_fit.h"

namespace {

TEST(scale_fit, a_scale_larger_than_the_desktop_gives_way_to_the_largest_that_fits) {
  const std::vector<desktop_area> full_hd = {{0, 0, 1920, 1040}, {1920, 0, 3840, 2160}};
  const struct {
    int requested;
    std::vector<desktop_area> usable;
    int scale;
  } cases[] = {
      {0, full_hd, 0},             // none asked for
      {1, full_hd, 1},             // fits
      {2, full_hd, 2},             // fits exactly, with the title bar
      {16, full_hd, 2},            // on the first display, where the window opens, not the larger second
      {3, {{0, 0, 800, 600}}, 1},  // at least 1, even where 1 hardly fits
      {16, {}, 16},                // no display known: as asked
  };
  for (const auto& c : cases) {
    const scale_fit fit = fit_requested_scale(c.requested, c.usable);
    EXPECT_EQ(fit.scale, c.scale) << c.requested;
    EXPECT_EQ(fit.note.empty(), fit.scale == c.requested) << c.requested;
  }
  EXPECT_EQ(fit_requested_scale(16, full_hd).note,
            "--scale 16 (10240 x 7680) does not fit the desktop (1920 x 1040 usable); the window opens at --scale 2 "
            "(1280 x 960)");
}

}  // namespace
