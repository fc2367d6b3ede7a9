// A file replaced all at once: the new version is written to a scratch file
// of its own beside it and renamed over it, so that a kill, a full disk or a
// second copy of the program at any moment leaves either the old or the new
// version, never a mixture. The new version has the old one's mode and, as
// far as the system lets the program, its owner; a link the game follows
// stays a link, and the file at its end is replaced in its own folder.
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <string>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/file_calls.h"
#include "platform/file_names.h"
#include "platform/file_replace.h"
#include "platform/journal_hooks.h"

namespace {

constexpr const char* scratch_ending = ".tmp";
constexpr std::size_t scratch_tag_length = 6;
// A live copy holds a lock on its scratch file; where the file system has
// no locks, a scratch file this old is certainly left by a killed copy.
constexpr double abandoned_after_seconds = 3600;

std::string folder_of(const std::string& name) {
  std::size_t slash = name.rfind('/');
  if (slash == std::string::npos) return ".";
  return slash == 0 ? "/" : name.substr(0, slash);
}

std::string base_name_of(const std::string& name) {
  std::size_t slash = name.rfind('/');
  return slash == std::string::npos ? name : name.substr(slash + 1);
}

// Not the game's random source: saving a file must not change the battle.
std::string scratch_tag() {
  static std::uint64_t state = static_cast<std::uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                               (static_cast<std::uint64_t>(::getpid()) << 32);
  state += 0x9E3779B97F4A7C15ull;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  z ^= z >> 31;
  static const char letters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
  std::string tag;
  for (std::size_t i = 0; i < scratch_tag_length; ++i, z /= 62) tag += letters[z % 62];
  return tag;
}

// "<name>.<tag>.tmp", the names scratch_name gives.
bool is_scratch_of(const std::string& entry, const std::string& base) {
  const std::size_t ending = std::strlen(scratch_ending);
  if (entry.size() != base.size() + 1 + scratch_tag_length + ending) return false;
  if (entry.compare(0, base.size(), base) != 0 || entry[base.size()] != '.') return false;
  if (entry.compare(entry.size() - ending, ending, scratch_ending) != 0) return false;
  for (std::size_t i = base.size() + 1; i < base.size() + 1 + scratch_tag_length; ++i) {
    char c = entry[i];
    if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
  }
  return true;
}

bool fail_step(const std::string& name, const char* step) {
  return file_failure(name, std::string(step) + ": " + std::strerror(errno));
}

bool write_all(int fd, const std::string& bytes, const std::string& scratch) {
  std::size_t done = 0;
  while (done < bytes.size()) {
    ssize_t w = file_call::pwrite(fd, bytes.data() + done, bytes.size() - done, static_cast<off_t>(done), scratch);
    if (w < 0) return false;
    if (w == 0) {
      errno = ENOSPC;
      return false;
    }
    done += static_cast<std::size_t>(w);
  }
  return true;
}

// Removes the scratch file at `path` when no copy holds it; where locks are
// missing, when it is old enough. What cannot be removed now goes with a later save.
void remove_if_abandoned(const std::string& path, double older_than_seconds, double now) {
  const int fd = file_call::open(path, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return;
  struct stat about {};
  bool abandoned = false;
  if (file_call::fstat(fd, about, path) == 0 && S_ISREG(about.st_mode)) {
    if (file_call::flock(fd, LOCK_EX | LOCK_NB, path) == 0)
      abandoned = true;
    else if (errno != EWOULDBLOCK)
      // The file system's clock may run a little ahead of ours.
      abandoned = older_than_seconds <= 0 || now - static_cast<double>(about.st_mtime) >= older_than_seconds;
  }
  if (abandoned) file_call::unlink(path);
  file_call::close(fd, path);
}

// The folder a file is replaced in, open for the calls relative to it: a
// folder renamed or swapped for a link meanwhile cannot send the new
// version elsewhere. One that may be written but not listed (mode 333)
// cannot be opened for reading, nor then forced to the disk.
struct open_folder {
  int fd = -1;
  bool can_sync = false;
};

bool open_folder_of(const std::string& folder, open_folder& opened) {
  opened.fd = file_call::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  opened.can_sync = opened.fd >= 0;
  if (opened.fd < 0 && errno == EACCES) opened.fd = file_call::open(folder, O_PATH | O_DIRECTORY | O_CLOEXEC);
  return opened.fd >= 0;
}

// The rename is only as lasting as the folder's entry on the disk.
bool sync_folder(const open_folder& opened, const std::string& folder) {
  // Some file systems cannot sync a folder at all; they keep it in order themselves.
  return !opened.can_sync || file_call::fsync(opened.fd, folder) == 0 || errno == EINVAL;
}

// A new scratch file of our own in the folder, locked against a cleaning
// copy. Only its owner may read it until it has the old file's mode.
int make_scratch(const open_folder& folder, const std::string& base, const std::string& folder_name, bool private_first,
                 std::string& scratch) {
  for (int attempt = 0; attempt <= 100; ++attempt) {
    scratch = base + "." + scratch_tag() + scratch_ending;
    const std::string path = folder_name + "/" + scratch;
    const int fd = file_call::openat(folder.fd, scratch, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                                     private_first ? 0600 : 0666, path);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return -1;
    }
    // Without locks the cleaning goes by age: a fresh file is safe.
    file_call::flock(fd, LOCK_EX, path);
    struct stat about {};
    if (file_call::fstat(fd, about, path) != 0) {
      const int error = errno;
      ::unlinkat(folder.fd, scratch.c_str(), 0);
      ::close(fd);
      errno = error;
      return -1;
    }
    if (about.st_nlink > 0) return fd;
    // Another copy cleared it as abandoned in the moment before the lock.
    ::close(fd);
  }
  errno = EEXIST;
  return -1;
}

// The old file's owner and mode onto the new version. Only root may give a
// file away; a member of its group may still keep its group.
bool take_owner_and_mode(int fd, const struct stat& old, const std::string& scratch) {
  struct stat now {};
  if (file_call::fstat(fd, now, scratch) != 0) return false;
  if ((now.st_uid != old.st_uid || now.st_gid != old.st_gid) &&
      file_call::fchown(fd, old.st_uid, old.st_gid, scratch) != 0) {
    if (errno != EPERM) return false;
    if (now.st_gid != old.st_gid && file_call::fchown(fd, static_cast<uid_t>(-1), old.st_gid, scratch) != 0 &&
        errno != EPERM)
      return false;
  }
  return file_call::fchmod(fd, old.st_mode & 0777, scratch) == 0;
}

}  // namespace

void remove_stale_copies(const std::string& path, double older_than_seconds) {
  const std::string folder = folder_of(path);
  const std::string base = base_name_of(path);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const double now = static_cast<double>(std::time(nullptr));
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entry_name = entry->d_name;
    if (!is_scratch_of(entry_name, base)) continue;
    remove_if_abandoned(folder == "." ? entry_name : folder + "/" + entry_name, older_than_seconds, now);
  }
  ::closedir(dir);
}

bool replace_file(const std::string& game_name, const std::string& bytes) {
  // Over the file that already answers to the name, not beside it.
  return replace_file_at(name_on_disk(game_name), bytes);
}

bool replace_file_at(const std::string& name, const std::string& bytes) {
  file_place place;
  if (!find_file_place(name, place)) return false;
  if (place.exists && !S_ISREG(place.about.st_mode)) return file_failure(name, "not a regular file: left as it is");
  // Root may replace anybody's file, but a file the user could not write is
  // not the game's to replace, nor its content to pass on.
  if (place.exists && file_call::access_for_writing(place.path) != 0) return fail_step(name, "cannot be written");
  const std::string folder = folder_of(place.path);
  const std::string base = base_name_of(place.path);
  remove_stale_copies(place.path, abandoned_after_seconds);

  open_folder opened;
  if (!open_folder_of(folder, opened)) return fail_step(name, "cannot open its folder");
  // Still the file looked at, and not a link put in its place meanwhile.
  struct stat named {};
  const bool there = file_call::fstatat(opened.fd, base, named, place.path) == 0;
  if (there != place.exists || (there && (named.st_dev != place.about.st_dev || named.st_ino != place.about.st_ino))) {
    ::close(opened.fd);
    return file_failure(name, "changed while it was being saved: left as it is");
  }
  std::string scratch;
  const int fd = make_scratch(opened, base, folder, place.exists, scratch);
  if (fd < 0) {
    const int error = errno;
    ::close(opened.fd);
    errno = error;
    return fail_step(name, "cannot make its new copy");
  }
  const std::string scratch_path = folder + "/" + scratch;

  const char* step = nullptr;
  if (place.exists && !take_owner_and_mode(fd, place.about, scratch_path))
    step = "cannot give its new copy the old one's owner and permissions";
  else if (!write_all(fd, bytes, scratch_path))
    step = "cannot write its new copy";
  else if (file_call::fsync(fd, scratch_path) != 0)
    step = "cannot save its new copy to the disk";
  else if (file_call::renameat(opened.fd, scratch, base, scratch_path + " " + place.path) != 0)
    step = "cannot put its new copy in place";
  const int error = errno;
  if (step != nullptr) ::unlinkat(opened.fd, scratch.c_str(), 0);
  // Held until it is in place, so that no cleaning copy takes it for
  // abandoned; what it holds is on the disk already, so a failing close
  // loses nothing.
  file_call::close(fd, scratch_path);
  if (step != nullptr) {
    ::close(opened.fd);
    errno = error;
    return fail_step(name, step);
  }
  journal_file_written(name, bytes);
  const bool synced = sync_folder(opened, folder);
  const int sync_error = errno;
  ::close(opened.fd);
  errno = sync_error;
  if (!synced) return fail_step(name, "the new version is in place, but its folder could not be saved to the disk");
  return true;
}
