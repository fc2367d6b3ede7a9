// The window's own settings: where they are kept, how they are read back,
// and how big and where the window starts.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/sdl/window_settings.h"
#include "support/scratch_directory.h"

namespace {

// Covers the window's geometry from one run to the next: where the settings file lies, how it is
// written and read back, how a starting size and place are chosen from options, file and desktop,
// and what is kept when the run ends. A configuration folder that is null, empty or relative falls
// back to .config under the home folder, and without an absolute home the path is empty. The file
// tests work in a scratch folder; the start and end tests compute on plain values and touch no
// file.
TEST(window_settings, live_in_the_users_configuration_folder) {
  EXPECT_EQ(window_settings_path("/home/ann/.conf", "/home/ann"), "/home/ann/.conf/cannonix/window.cfg");
  EXPECT_EQ(window_settings_path(nullptr, "/home/ann"), "/home/ann/.config/cannonix/window.cfg");
  EXPECT_EQ(window_settings_path("", "/home/ann"), "/home/ann/.config/cannonix/window.cfg");
  EXPECT_EQ(window_settings_path("relative/conf", "/home/ann"), "/home/ann/.config/cannonix/window.cfg");
  EXPECT_EQ(window_settings_path(nullptr, nullptr), "");
  EXPECT_EQ(window_settings_path(nullptr, "not/absolute"), "");
}

class settings_file : public testing::Test {
 protected:
  // Puts raw text in place without going through write_window_settings, so damaged contents can be
  // tried. The folders are made first because an ofstream does not create them.
  void write(const std::string& text) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path) << text;
  }
  // Must stay declared before path: members are initialised in order of declaration, and path is
  // built from this folder.
  scratch_directory scratch;
  const std::string path = (scratch.path() / "config/cannonix/window.cfg").string();
};

TEST_F(settings_file, what_is_written_is_read_back_and_folders_are_made) {
  // Nothing has been written yet, so a missing file reads as no settings at all.
  EXPECT_FALSE(read_window_settings(path));
  window_geometry left;
  left.width = 1100;
  left.height = 900;
  left.placed = true;
  // A negative place is valid, as a window can hang over the left edge, and the sign has to
  // survive the round trip.
  left.x = -20;
  left.y = 64;
  left.full_screen = true;
  ASSERT_TRUE(write_window_settings(path, left));
  const auto back = read_window_settings(path);
  ASSERT_TRUE(back);
  EXPECT_EQ(back->width, 1100);
  EXPECT_EQ(back->height, 900);
  EXPECT_TRUE(back->placed);
  EXPECT_EQ(back->x, -20);
  EXPECT_EQ(back->y, 64);
  EXPECT_TRUE(back->full_screen);
  EXPECT_FALSE(std::filesystem::exists(path + ".new"));

  // Saving again over an existing file must also clear the flags, not just set them.
  left.placed = false;
  left.full_screen = false;
  ASSERT_TRUE(write_window_settings(path, left));
  EXPECT_FALSE(read_window_settings(path)->placed);
  EXPECT_FALSE(read_window_settings(path)->full_screen);
}

TEST_F(settings_file, a_damaged_file_gives_what_it_can) {
  write("# comment\nwidth=800\nheight=600\nx=abc\ny=10\nfullscreen=1\nnonsense\n");
  const auto read = read_window_settings(path);
  ASSERT_TRUE(read);
  EXPECT_EQ(read->width, 800);
  EXPECT_FALSE(read->placed);  // x is not a number
  EXPECT_TRUE(read->full_screen);
  // A bad x costs just the placement, but without a usable width and height the whole file counts
  // as absent. That covers a missing height, a size that is too small (100 x 80) and one that is
  // absurdly large.
  for (const char* damaged : {"", "width=800\n", "width=100\nheight=80\n", "width=800\nheight=99999999\n"}) {
    write(damaged);
    EXPECT_FALSE(read_window_settings(path)) << damaged;
  }
}

// Such a file once kept the window from ever opening (a pipe) or read
// until memory ran out (a device).
TEST_F(settings_file, only_a_regular_file_is_read) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  // Opening a pipe for reading normally waits for a writer, and there is none here, so a plain
  // open would hang the test.
  ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
  EXPECT_FALSE(read_window_settings(path));
  std::filesystem::remove(path);
  std::filesystem::create_symlink("/dev/zero", path);
  EXPECT_FALSE(read_window_settings(path));
  std::filesystem::remove(path);
  std::filesystem::create_directory(path);
  EXPECT_FALSE(read_window_settings(path));
  // The directory has to go before write can create a file under the same name.
  std::filesystem::remove(path);
  // The size stands in the first 21 bytes, ahead of the long run of # signs.
  write("width=800\nheight=600\n" + std::string(100000, '#') + "\nfullscreen=1\n");
  ASSERT_TRUE(read_window_settings(path));  // the sensible start of an over-long file counts
  EXPECT_EQ(read_window_settings(path)->width, 800);
}

// Scale 1 is 640 x 480. On 1920 x 1040, scale 2 is 960 high and leaves 80 for the title bar, which
// is enough; on 1920 x 1000 it leaves 40, which is not, so the scale drops to 1. A 640 x 480
// desktop still gets 1, although nothing is left for the title bar.
TEST(window_start, the_largest_whole_multiple_that_fits_with_its_title_bar) {
  const struct {
    desktop_area usable;
    int scale;
  } cases[] = {
      {{0, 0, 1920, 1080}, 2}, {{0, 0, 1920, 1040}, 2}, {{0, 0, 1920, 1000}, 1}, {{0, 0, 1280, 1024}, 1},
      {{0, 0, 2560, 1440}, 2}, {{0, 0, 3840, 2160}, 4}, {{0, 0, 1366, 768}, 1},  {{0, 0, 640, 480}, 1},
  };
  for (const auto& c : cases) EXPECT_EQ(fitting_scale(c.usable), c.scale) << c.usable.w << "x" << c.usable.h;
}

TEST(window_start, command_line_then_the_window_as_left_then_the_fitting_size) {
  // Two displays side by side: the second covers x from 1920 up to 3200, so the saved x of 2000
  // lies on it.
  const std::vector<desktop_area> desktop = {{0, 0, 1920, 1040}, {1920, 0, 1280, 1024}};
  window_geometry left;
  left.width = 1000;
  left.height = 700;
  left.placed = true;
  left.x = 2000;
  left.y = 100;
  left.full_screen = true;

  window_options none;
  // With no options and no file the first display decides: scale 2, unplaced and windowed.
  window_geometry start = starting_geometry(none, std::nullopt, desktop);
  EXPECT_EQ(start.width, 1280);
  EXPECT_EQ(start.height, 960);
  EXPECT_FALSE(start.placed);
  EXPECT_FALSE(start.full_screen);

  start = starting_geometry(none, left, desktop);
  EXPECT_EQ(start.width, 1000);
  EXPECT_TRUE(start.placed);
  EXPECT_EQ(start.x, 2000);
  EXPECT_TRUE(start.full_screen);

  // The second display is gone: the size stays, the window is centred.
  start = starting_geometry(none, left, {desktop[0]});
  EXPECT_EQ(start.width, 1000);
  EXPECT_FALSE(start.placed);

  // Larger than any display now: the fitting size.
  window_geometry huge = left;
  // 3000 x 2000 exceeds both displays, so size and place are dropped together, while the
  // full-screen flag is still honoured.
  huge.width = 3000;
  huge.height = 2000;
  start = starting_geometry(none, huge, desktop);
  EXPECT_EQ(start.width, 1280);
  EXPECT_FALSE(start.placed);
  EXPECT_TRUE(start.full_screen);

  window_options scaled;
  // The scale is taken as given: 3 makes 1920 x 1440 although the first display is 1040 high.
  // Giving way to the desktop is the work of fit_requested_scale.
  scaled.scale = 3;
  start = starting_geometry(scaled, left, desktop);
  EXPECT_EQ(start.width, 1920);
  EXPECT_EQ(start.height, 1440);
  EXPECT_FALSE(start.placed);
  EXPECT_FALSE(start.full_screen);  // a size asked for is a window

  // The option has three states: left unset, the file's full screen stands, as in the runs above;
  // false or true overrides it.
  window_options windowed;
  windowed.full_screen = false;
  EXPECT_FALSE(starting_geometry(windowed, left, desktop).full_screen);
  window_options full;
  full.full_screen = true;
  EXPECT_TRUE(starting_geometry(full, std::nullopt, desktop).full_screen);
  // An explicit full screen wins over the window that a scale alone would bring.
  scaled.full_screen = true;
  EXPECT_TRUE(starting_geometry(scaled, std::nullopt, desktop).full_screen);
}

}  // namespace

// Leaves the full-screen option unset, so a table row can say that just a scale was given.
window_options scale_option(int scale) {
  window_options options;
  options.scale = scale;
  return options;
}

window_options screen_option(bool full_screen) {
  window_options options;
  options.full_screen = full_screen;
  return options;
}

// --scale, --fullscreen and --window hold for one run; what the player does
// with the window during that run is kept.
TEST(window_end, one_run_options_are_not_kept_but_the_players_changes_are) {
  window_geometry before;  // the file as the run found it
  before.width = 1000;
  before.height = 700;
  before.placed = true;
  before.x = 40;
  before.y = 30;
  window_geometry scaled_3;  // how --scale 3 opens, centred
  scaled_3.width = 1920;
  scaled_3.height = 1440;
  // Same size as opened, so the run counts as not resized, and a place changed by the window
  // manager alone is not kept.
  window_geometry moved_3 = scaled_3;  // where the window manager put it
  moved_3.placed = true;
  moved_3.x = 200;
  // Copied from moved_3, so it carries x = 200 as well; a kept resize brings this place along with
  // the size.
  window_geometry resized = moved_3;  // the player dragged a corner
  resized.width = 1500;
  resized.height = 1100;

  const struct {
    const char* name;
    window_options options;
    // Full screen as the file had it. It is apart from the shared geometry because the rows differ
    // in it.
    bool before_full;
    window_geometry opened, left;
    // How the window ended and whether the player switched full screen during the run. Both are
    // needed: after two switches under --fullscreen the window ends as it opened, yet the result
    // is now the player's choice and is kept.
    bool left_full, toggled;
    int width, x;
    bool full;
  } cases[] = {
      {"a plain run keeps what was left", {}, false, before, resized, true, false, 1500, 200, true},
      {"--scale, not resized: as before", scale_option(3), false, scaled_3, moved_3, false, false, 1000, 40, false},
      {"--scale, resized: the new size and place", scale_option(3), false, scaled_3, resized, false, false, 1500, 200,
       false},
      {"--scale, then Alt+Enter: full screen", scale_option(3), false, scaled_3, moved_3, true, true, 1000, 40, true},
      {"--fullscreen: as before", screen_option(true), false, before, before, true, false, 1000, 40, false},
      {"--fullscreen, Alt+Enter twice", screen_option(true), false, before, before, true, true, 1000, 40, true},
      {"--window on a full-screen file", screen_option(false), true, before, before, false, false, 1000, 40, true},
      {"--window, Alt+Enter twice", screen_option(false), true, before, before, false, true, 1000, 40, false},
  };
  // With --fullscreen or --window, an untouched run keeps before_full and a toggled one keeps
  // left_full. With --scale, a size equal to the opened one brings back 1000 and 40 from the file;
  // a different size keeps 1500 and 200. Without options the window is kept as left, whatever
  // toggled says.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    window_run run{before, c.opened, c.toggled};
    // Set on the run's own copy, so the shared before stays unchanged for the next row.
    run.before.full_screen = c.before_full;
    window_geometry left = c.left;
    left.full_screen = c.left_full;
    const window_geometry kept = geometry_to_keep(c.options, run, left);
    EXPECT_EQ(kept.width, c.width);
    EXPECT_EQ(kept.x, c.x);
    // Holds for every row, since the file's geometry and both ways the window is left have a
    // place; scaled_3, which has none, serves as the opened window alone.
    EXPECT_TRUE(kept.placed);
    EXPECT_EQ(kept.full_screen, c.full);
  }
}
