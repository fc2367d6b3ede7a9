/*
 * Finds, creates and enters the folder that relative file names will then resolve in. The path is
 * worked out from environment values as plain text, an empty string meaning that none is known;
 * only then is the disk touched. enter_user_data_folder() runs these steps in order and returns
 * only once the current folder has changed.
 */
#include "hosts/sdl/data_folder.h"

#include <SDL.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

bool absolute(const char* path) { return path != nullptr && path[0] == '/'; }

std::string without_trailing_slashes(std::string path) {
  while (path.size() > 1 && path.back() == '/') path.pop_back();
  return path;
}

}  // namespace

std::string xdg_base_folder(const char* xdg_value, const char* home, const char* fallback) {
  if (absolute(xdg_value)) return without_trailing_slashes(xdg_value);
  if (absolute(home)) {
    const std::string base = without_trailing_slashes(home);
    // A home of "/" is dropped here, giving "/.local/share" rather than "//.local/share".
    return (base == "/" ? "" : base) + "/" + fallback;
  }
  return "";
}

const char* home_folder() {
  const char* home = std::getenv("HOME");
  if (home == nullptr || home[0] != '/') {
    // If the lookup fails, home stays null or relative, which xdg_base_folder() rejects.
    if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
  }
  return home;
}

std::string user_data_folder(const char* xdg_data_home, const char* home) {
  const std::string base = xdg_base_folder(xdg_data_home, home, ".local/share");
  return base.empty() ? base : base + "/cannonix";
}

bool make_folder_path(const std::string& path, std::string& problem) {
  if (path.empty()) {
    problem = "no folder given";
    return false;
  }
  // Each folder from the top down; those that exist are left as they are.
  for (std::size_t end = path.find('/', 1);; end = path.find('/', end + 1)) {
    // "/a/b" gives "/a", then "/a/b"; the search starts at 1 to skip the root's slash.
    const std::string part = path.substr(0, end);
    if (mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
      problem = "cannot make " + part + ": " + std::strerror(errno);
      return false;
    }
    if (end == std::string::npos) break;
  }
  // EEXIST also comes back for a plain file, so the end result is checked here.
  struct stat info {};
  if (stat(path.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
    problem = path + " is not a folder";
    return false;
  }
  return true;
}

void enter_user_data_folder() {
  const std::string folder = user_data_folder(std::getenv("XDG_DATA_HOME"), home_folder());
  std::string problem;
  if (folder.empty()) {
    problem = "no home folder is known";
  } else if (make_folder_path(folder, problem)) {
    if (chdir(folder.c_str()) == 0) return;
    problem = "cannot enter " + folder + ": " + std::strerror(errno);
  }
  const std::string message = "The game cannot keep its files: " + problem;
  std::fprintf(stderr, "cannonix: %s\n", message.c_str());
  SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "Cannonix", message.c_str(), nullptr);
  std::exit(1);
}
