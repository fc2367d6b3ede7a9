// A file replaced all at once: the new version is written to a scratch file
// of its own beside it and renamed over it, so that a kill, a full disk or a
// second copy of the program at any moment leaves either the old or the new
// version, never a mixture.
#include <dirent.h>
#include <fcntl.h>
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

namespace {

constexpr const char* scratch_ending = ".tmp";
constexpr std::size_t scratch_tag_length = 6;
// A scratch file of a live copy exists for milliseconds; one this old is
// certainly left by a copy that was killed.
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

// The rename is only as lasting as the folder's entry on the disk.
bool sync_folder(const std::string& folder) {
  int fd = file_call::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return false;
  // Some file systems cannot sync a folder at all; they keep it in order themselves.
  bool synced = file_call::fsync(fd, folder) == 0 || errno == EINVAL;
  int error = errno;
  bool closed = file_call::close(fd, folder) == 0;
  if (!synced) errno = error;
  return synced && closed;
}

}  // namespace

void remove_stale_copies(const std::string& name, double older_than_seconds) {
  const std::string folder = folder_of(name);
  const std::string base = base_name_of(name);
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return;
  const double now = static_cast<double>(std::time(nullptr));
  while (const dirent* entry = ::readdir(dir)) {
    const std::string entry_name = entry->d_name;
    if (!is_scratch_of(entry_name, base)) continue;
    const std::string path = folder == "." ? entry_name : folder + "/" + entry_name;
    struct stat about {};
    if (::lstat(path.c_str(), &about) != 0 || !S_ISREG(about.st_mode)) continue;
    // The file system's clock may run a little ahead of ours.
    if (older_than_seconds > 0 && now - static_cast<double>(about.st_mtime) < older_than_seconds) continue;
    // What cannot be removed now goes with a later save.
    file_call::unlink(path);
  }
  ::closedir(dir);
}

bool replace_file(const std::string& game_name, const std::string& bytes) {
  // Over the file that already answers to the name, not beside it.
  const std::string name = name_on_disk(game_name);
  remove_stale_copies(name, abandoned_after_seconds);
  std::string scratch;
  int fd = -1;
  // A fresh name every time: never a file another copy is writing, never a
  // leftover that might be a link to somewhere else.
  for (int attempt = 0; fd < 0; ++attempt) {
    scratch = name + "." + scratch_tag() + scratch_ending;
    fd = file_call::open(scratch, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 && (errno != EEXIST || attempt == 100)) return fail_step(name, "cannot make its new copy");
  }

  const char* step = nullptr;
  if (!write_all(fd, bytes, scratch))
    step = "cannot write its new copy";
  else if (file_call::fsync(fd, scratch) != 0)
    step = "cannot save its new copy to the disk";
  int error = errno;
  if (file_call::close(fd, scratch) != 0 && step == nullptr) {
    step = "cannot save its new copy to the disk";
    error = errno;
  }
  if (step == nullptr && file_call::rename(scratch, name) != 0) {
    step = "cannot put its new copy in place";
    error = errno;
  }
  if (step != nullptr) {
    ::unlink(scratch.c_str());
    errno = error;
    return fail_step(name, step);
  }
  if (!sync_folder(folder_of(name)))
    return fail_step(name, "the new version is in place, but its folder could not be saved to the disk");
  return true;
}
