// The window's own settings, kept by the window host between runs: the
// window's size and place and whether it was full screen. They live in the
// user's configuration folder ($XDG_CONFIG_HOME/cannonix/window.cfg,
// ~/.config/cannonix/window.cfg by default), never among the game's files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "hosts/sdl/command_line.h"

struct window_geometry {
  int width = 640, height = 480;  // the window's inside, when it is not full screen
  bool placed = false;            // x and y hold where it stood; otherwise it is centred
  int x = 0, y = 0;               // the top left corner of its frame, title bar included
  bool full_screen = false;
};

// A rectangle of the desktop (a display's usable area, without its panels).
struct desktop_area {
  int x = 0, y = 0, w = 0, h = 0;
};

// The settings file, from the values of XDG_CONFIG_HOME and HOME (either
// may be null); "" when neither names an absolute folder.
std::string window_settings_path(const char* config_home, const char* home);

// Empty when the file is absent or holds no usable size.
std::optional<window_geometry> read_window_settings(const std::string& path);
// Creates the folders as needed and replaces the file as a whole; false when that fails.
bool write_window_settings(const std::string& path, const window_geometry& geometry);

// The largest whole multiple of 640 x 480 that fits the area with room for
// the window's title bar and frame; at least 1.
int fitting_scale(const desktop_area& usable);

// How the window starts: the command line first, then the window as it was
// left (where it still fits the desktop), else the fitting scale, centred
// on the first display.
window_geometry starting_geometry(const window_options& options, const std::optional<window_geometry>& remembered,
                                  const std::vector<desktop_area>& usable);

// What a run knows at its end about how its window started.
struct window_run {
  window_geometry before;            // the settings as the run found them; without any, a plain start's
  window_geometry opened;            // how this run's window opened
  bool full_screen_toggled = false;  // the player pressed Alt+Enter
};

// What the settings keep when the run ends with the window `left` (its size
// and place when last not full screen, and whether it is full screen now).
// --scale, --fullscreen and --window hold for one run: what they set stays
// as it was before, unless the player changed it (resized the window,
// pressed Alt+Enter).
window_geometry geometry_to_keep(const window_options& options, const window_run& run, const window_geometry& left);
