#include "hosts/sdl/window_settings.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "hosts/sdl/data_folder.h"
#include "platform/devices.h"
#include "platform/file_replace.h"

namespace {

// Room a window manager takes around the window's inside.
constexpr int frame_width = 8;
constexpr int frame_height = 48;  // mostly the title bar
constexpr int smallest_width = 320, smallest_height = 240;
constexpr int largest_side = 16384;
// How much of the title bar must lie on a display for the old place to count.
constexpr int grip_width = 64, grip_height = 16;
// The file the game writes is a few lines; anything past this is not ours.
constexpr std::size_t largest_settings_file = 4096;

// The file's text when it is a regular file. A pipe, a device or a folder of
// that name would hang the start or read without end, so it counts as absent.
std::optional<std::string> read_small_regular_file(const std::string& path) {
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (descriptor < 0) return std::nullopt;
  struct stat status {};
  std::optional<std::string> text;
  if (::fstat(descriptor, &status) == 0 && S_ISREG(status.st_mode)) {
    std::string bytes(largest_settings_file, '\0');
    std::size_t filled = 0;
    while (filled < bytes.size()) {
      const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
      if (got < 0 && errno == EINTR) continue;
      if (got <= 0) break;
      filled += static_cast<std::size_t>(got);
    }
    bytes.resize(filled);
    text = std::move(bytes);
  }
  ::close(descriptor);
  return text;
}

bool parse_int(const std::string& text, int& value) {
  if (text.empty()) return false;
  char* end = nullptr;
  errno = 0;
  const long parsed = std::strtol(text.c_str(), &end, 10);
  if (errno != 0 || *end != '\0' || parsed < -largest_side * 4L || parsed > largest_side * 4L) return false;
  value = static_cast<int>(parsed);
  return true;
}

bool size_is_usable(int width, int height) {
  return width >= smallest_width && height >= smallest_height && width <= largest_side && height <= largest_side;
}

// Enough of the title bar of a window whose frame starts at (x, y) lies on
// one of the areas for the hand to take hold of it.
bool title_bar_on_desktop(int x, int y, int width, const std::vector<desktop_area>& usable) {
  for (const desktop_area& area : usable) {
    const int left = std::max(x, area.x), right = std::min(x + width, area.x + area.w);
    if (right - left >= grip_width && y >= area.y && y + grip_height <= area.y + area.h) return true;
  }
  return false;
}

bool fits_some_area(int width, int height, const std::vector<desktop_area>& usable) {
  for (const desktop_area& area : usable) {
    if (width + frame_width <= area.w && height + frame_height <= area.h) return true;
  }
  return false;
}

}  // namespace

std::string window_settings_path(const char* config_home, const char* home) {
  const std::string base = xdg_base_folder(config_home, home, ".config");
  return base.empty() ? base : base + "/cannonix/window.cfg";
}

std::optional<window_geometry> read_window_settings(const std::string& path) {
  if (path.empty()) return std::nullopt;
  const std::optional<std::string> text = read_small_regular_file(path);
  if (!text) return std::nullopt;
  std::istringstream in(*text);
  window_geometry geometry;
  bool has_x = false, has_y = false, has_width = false, has_height = false;
  std::string line;
  while (std::getline(in, line)) {
    const std::size_t equals = line.find('=');
    if (line.empty() || line[0] == '#' || equals == std::string::npos) continue;
    const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
    int number = 0;
    if (!parse_int(value, number)) continue;
    if (key == "width") {
      geometry.width = number;
      has_width = true;
    } else if (key == "height") {
      geometry.height = number;
      has_height = true;
    } else if (key == "x") {
      geometry.x = number;
      has_x = true;
    } else if (key == "y") {
      geometry.y = number;
      has_y = true;
    } else if (key == "fullscreen") {
      geometry.full_screen = number != 0;
    }
  }
  if (!has_width || !has_height || !size_is_usable(geometry.width, geometry.height)) return std::nullopt;
  geometry.placed = has_x && has_y;
  return geometry;
}

bool write_window_settings(const std::string& path, const window_geometry& geometry) {
  std::string problem;
  if (path.empty() || !make_folder_path(path.substr(0, path.rfind('/')), problem)) return false;
  std::ostringstream out;
  out << "# The Cannonix window as it was left; the game rewrites this file when it ends.\n"
      << "width=" << geometry.width << "\n"
      << "height=" << geometry.height << "\n";
  if (geometry.placed)
    out << "x=" << geometry.x << "\n"
        << "y=" << geometry.y << "\n";
  out << "fullscreen=" << (geometry.full_screen ? 1 : 0) << "\n";
  // The game's own careful replace: never through a link planted there.
  if (replace_file_at(path, out.str())) return true;
  std::fprintf(stderr, "cannonix: the window's settings are not saved: %s\n", last_file_error().c_str());
  return false;
}

int fitting_scale(const desktop_area& usable) {
  const int scale = std::min((usable.w - frame_width) / 640, (usable.h - frame_height) / 480);
  return std::max(scale, 1);
}

window_geometry starting_geometry(const window_options& options, const std::optional<window_geometry>& remembered,
                                  const std::vector<desktop_area>& usable) {
  window_geometry start;
  if (options.scale > 0) {
    start.width = 640 * options.scale;
    start.height = 480 * options.scale;
  } else if (remembered && (usable.empty() || fits_some_area(remembered->width, remembered->height, usable))) {
    start = *remembered;
    // A display that was there last time may be gone.
    if (!usable.empty()) start.placed = start.placed && title_bar_on_desktop(start.x, start.y, start.width, usable);
  } else {
    const int scale = usable.empty() ? 1 : fitting_scale(usable.front());
    start.width = 640 * scale;
    start.height = 480 * scale;
    if (remembered) start.full_screen = remembered->full_screen;
  }
  start.full_screen = options.full_screen.value_or(options.scale > 0 ? false : start.full_screen);
  return start;
}

window_geometry geometry_to_keep(const window_options& options, const window_run& run, const window_geometry& left) {
  window_geometry kept = left;
  // The window manager moves a new window where it likes, so only a change
  // of size tells that the player took the window in hand.
  const bool resized = left.width != run.opened.width || left.height != run.opened.height;
  if (options.scale > 0 && !resized) {
    kept = run.before;
    kept.full_screen = left.full_screen;
  }
  // A size asked for is a window, so --scale decides full screen too.
  const bool screen_for_one_run = options.full_screen.has_value() || options.scale > 0;
  if (screen_for_one_run && !run.full_screen_toggled) kept.full_screen = run.before.full_screen;
  return kept;
}
