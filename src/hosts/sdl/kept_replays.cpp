/*
 * Stores each replay as one dated file and trims the folder to a set count. keep_replay sets the
 * order: make the folder, write and sync the bytes to a scratch file, claim a free name with an
 * empty file, rename the scratch file over it, and only then remove old replays. A failure at an
 * earlier step returns false before anything old is touched.
 */
#include "hosts/sdl/kept_replays.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "hosts/sdl/data_folder.h"

namespace {

// The number fills two digits of the name, 00 to 99. A third digit would give a name that
// is_kept_replay_name refuses, so remove_oldest would pass it by.
constexpr int numbers_a_second = 100;

// Reads errno, so it has to run before a cleanup call such as unlink can overwrite it.
std::string failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, const std::string& bytes) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    // write may take only part: if 600 of 1000 bytes go, the next call starts at byte 600 and asks
    // for 400.
    const ssize_t wrote = ::write(fd, bytes.data() + done, bytes.size() - done);
    if (wrote < 0 && errno == EINTR) continue;
    if (wrote <= 0) return false;
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

// The whole replay in a scratch file beside its final place.
bool write_scratch(const std::string& folder, const std::string& bytes, std::string& scratch, std::string& problem) {
  scratch = folder + "/.keeping-XXXXXX";
  // mkstemp fills in the X's in place, so `scratch` then holds the real name. Being in the same
  // folder keeps the later rename within one file system.
  const int fd = mkstemp(scratch.data());
  if (fd < 0) {
    problem = failure("cannot write in " + folder);
    return false;
  }
  const bool written = write_all(fd, bytes) && ::fsync(fd) == 0;
  // close may change errno, so the error of the write or fsync is saved first. When only close
  // failed, its own errno is reported.
  const int write_error = errno;
  const bool closed = ::close(fd) == 0;
  if (written && closed) return true;
  if (!written) errno = write_error;
  problem = failure("cannot write " + scratch);
  ::unlink(scratch.c_str());
  return false;
}

// The first free name of this second, made (empty) so that another copy of
// the program ending at the same moment takes the next one.
bool claim_name(const std::string& folder, std::time_t utc, std::string& path, std::string& problem) {
  for (int number = 0; number < numbers_a_second; ++number) {
    path = folder + "/" + kept_replay_name(utc, number);
    // O_EXCL makes the test and the creation one step. A taken name gives EEXIST and the next
    // number is tried; another error ends the search.
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd >= 0) {
      ::close(fd);
      return true;
    }
    if (errno != EEXIST) {
      problem = failure("cannot make " + path);
      return false;
    }
  }
  problem = "more than " + std::to_string(numbers_a_second) + " replays kept in one second";
  return false;
}

void remove_oldest(const std::string& folder, int keep) {
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  std::vector<std::string> kept;
  while (const dirent* entry = ::readdir(dir)) {
    if (is_kept_replay_name(entry->d_name)) kept.emplace_back(entry->d_name);
  }
  ::closedir(dir);
  if (static_cast<int>(kept.size()) <= keep) return;
  // The fields have fixed widths with the year first, so text order is time order.
  std::sort(kept.begin(), kept.end());
  // With 23 names and keep at 20, i takes 0, 1 and 2: the three oldest go.
  for (std::size_t i = 0; i + keep < kept.size(); ++i) ::unlink((folder + "/" + kept[i]).c_str());
}

}  // namespace

std::string kept_replays_folder(const char* xdg_data_home, const char* home) {
  const std::string data = user_data_folder(xdg_data_home, home);
  return data.empty() ? data : data + "/replays";
}

std::string kept_replay_name(std::time_t utc, int number) {
  std::tm parts{};
  gmtime_r(&utc, &parts);
  char name[96];
  std::snprintf(name, sizeof name, "%04d-%02d-%02d_%02d-%02d-%02d_%02d.cxr", parts.tm_year + 1900, parts.tm_mon + 1,
                parts.tm_mday, parts.tm_hour, parts.tm_min, parts.tm_sec, number);
  return name;
}

// A '0' in the form stands for any digit, and other characters must match exactly. Only the shape
// is checked, so month 99 passes too.
bool is_kept_replay_name(const std::string& name) {
  static const std::string form = "0000-00-00_00-00-00_00.cxr";
  if (name.size() != form.size()) return false;
  for (std::size_t i = 0; i < form.size(); ++i) {
    const bool digit = name[i] >= '0' && name[i] <= '9';
    if (form[i] == '0' ? !digit : name[i] != form[i]) return false;
  }
  return true;
}

bool keep_replay(const std::string& folder, const std::string& bytes, std::time_t utc, std::string& problem, int keep) {
  if (!make_folder_path(folder, problem)) return false;
  std::string scratch, path;
  if (!write_scratch(folder, bytes, scratch, problem)) return false;
  if (!claim_name(folder, utc, path, problem)) {
    ::unlink(scratch.c_str());
    return false;
  }
  if (::rename(scratch.c_str(), path.c_str()) != 0) {
    problem = failure("cannot name " + path);
    ::unlink(scratch.c_str());
    ::unlink(path.c_str());
    return false;
  }
  remove_oldest(folder, keep);
  return true;
}
