/*
 * Stands between the platform code and the system's file calls, so that a test can log them or
 * make a chosen one fail. Each wrapper first asks injected(), which counts the call and may refuse
 * it with errno set; otherwise the real call is made. Those that may alter names or contents pass
 * their result through counted_change(), which moves files_version().
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <cerrno>
#include <cstdint>
#include <cstdio>

#include "platform/devices_internal.h"
#include "platform/file_calls.h"
#include "platform/file_faults.h"
#include "platform/machine.h"

namespace {

struct fault_state {
  bool watching = false;  // a test cleared the hook: calls are logged
  int calls = 0;
  int failing_call = 0;  // 0: none armed
  int error = 0;
  std::vector<std::string> log;
};

fault_state faults;

// files_version(): every call that may have changed what is on disk.
std::uint64_t changes = 0;

template <typename result>
result counted_change(result r) {
  // Zero counts as success too: rename and unlink answer 0. A failed call leaves the version
  // alone.
  if (r >= 0) ++changes;
  return r;
}

// Counts one call; true (errno set) when it is the one armed to fail.
bool injected(const char* operation, const std::string& path) {
  ++faults.calls;
  // Only a test that uses the hook pays for the log.
  if (faults.watching) faults.log.push_back(std::string(operation) + " " + path);
  // Counted before the comparison, so calls number from 1 and the default 0 matches none. With 3
  // armed, calls 1 and 2 go through, 3 fails and 4 goes through again.
  if (faults.calls != faults.failing_call) return false;
  errno = faults.error;
  return true;
}

}  // namespace

void file_faults_clear() {
  // Drops the armed failure along with the count and the log, so file_fault_at() has to come after
  // this.
  faults = fault_state{};
  faults.watching = true;
}

// The number counts from the last clear, not from here: after five calls, 6 arms the next one.
void file_fault_at(int call, int error) {
  faults.failing_call = call;
  faults.error = error;
}

const std::vector<std::string>& file_calls_made() { return faults.log; }

namespace file_call {

int open(const std::string& path, int flags, mode_t mode) {
  if (injected("open", path)) return -1;
  int fd;
  // A signal restarts the real call only. An armed EINTR was returned above and reaches the
  // caller.
  do fd = ::open(path.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  // O_CREAT counts even when the file was already there, as the descriptor does not tell.
  return (flags & (O_CREAT | O_TRUNC)) != 0 ? counted_change(fd) : fd;
}

ssize_t pread(int fd, void* buffer, size_t size, off_t offset, const std::string& path) {
  if (injected("read", path)) return -1;
  ssize_t r;
  do r = ::pread(fd, buffer, size, offset);
  while (r < 0 && errno == EINTR);
  return r;
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset, const std::string& path) {
  if (injected("write", path)) return -1;
  ssize_t w;
  do w = ::pwrite(fd, buffer, size, offset);
  while (w < 0 && errno == EINTR);
  // A short write is passed on as it is; the caller continues from the bytes done.
  return counted_change(w);
}

int fstat(int fd, struct stat& about, const std::string& path) {
  if (injected("fstat", path)) return -1;
  return ::fstat(fd, &about);
}

int stat(const std::string& path, struct stat& about) {
  if (injected("stat", path)) return -1;
  return ::stat(path.c_str(), &about);
}

int fsync(int fd, const std::string& path) {
  if (injected("fsync", path)) return -1;
  int r;
  do r = ::fsync(fd);
  while (r < 0 && errno == EINTR);
  return counted_change(r);
}

int flock(int fd, int operation, const std::string& path) {
  if (injected("flock", path)) return -1;
  return ::flock(fd, operation);
}

int close(int fd, const std::string& path) {
  if (injected("close", path)) {
    // The descriptor is gone all the same, as after a real failing close.
    int saved = errno;
    ::close(fd);
    // The real close may overwrite errno, and the caller must see the armed error.
    errno = saved;
    return -1;
  }
  // Not retried on EINTR: Linux has freed the number by then, and a second close could hit a file
  // opened since.
  return ::close(fd);
}

int rename(const std::string& from, const std::string& to) {
  if (injected("rename", from + " " + to)) return -1;
  return counted_change(std::rename(from.c_str(), to.c_str()));
}

int unlink(const std::string& path) {
  if (injected("unlink", path)) return -1;
  return counted_change(::unlink(path.c_str()));
}

int lstat(const std::string& path, struct stat& about) {
  if (injected("lstat", path)) return -1;
  return ::lstat(path.c_str(), &about);
}

bool readlink(const std::string& path, std::string& text) {
  if (injected("readlink", path)) return false;
  std::string buffer(PATH_MAX, '\0');
  const ssize_t length = ::readlink(path.c_str(), buffer.data(), buffer.size());
  if (length < 0) return false;
  // readlink cuts a long target silently, so a full buffer may hold only part of it. With 4096
  // bytes of room, 4095 is the longest target accepted.
  if (static_cast<std::size_t>(length) == buffer.size()) {
    errno = ENAMETOOLONG;
    return false;
  }
  text.assign(buffer.data(), static_cast<std::size_t>(length));
  return true;
}

int openat(int folder, const std::string& name, int flags, mode_t mode, const std::string& path) {
  if (injected("open", path)) return -1;
  int fd;
  do fd = ::openat(folder, name.c_str(), flags, mode);
  while (fd < 0 && errno == EINTR);
  return (flags & (O_CREAT | O_TRUNC)) != 0 ? counted_change(fd) : fd;
}

int fstatat(int folder, const std::string& name, struct stat& about, const std::string& path) {
  if (injected("lstat", path)) return -1;
  // Describes a link itself, not its end, hence "lstat" in the log.
  return ::fstatat(folder, name.c_str(), &about, AT_SYMLINK_NOFOLLOW);
}

int renameat(int folder, const std::string& from, const std::string& to, const std::string& path) {
  if (injected("rename", path)) return -1;
  // Both names are resolved in the one open folder, and `path` serves the log alone.
  return counted_change(::renameat(folder, from.c_str(), folder, to.c_str()));
}

int fchmod(int fd, mode_t mode, const std::string& path) {
  if (injected("fchmod", path)) return -1;
  return ::fchmod(fd, mode);
}

int fchown(int fd, uid_t owner, gid_t group, const std::string& path) {
  if (injected("fchown", path)) return -1;
  return ::fchown(fd, owner, group);
}

int access_for_writing(const std::string& path) {
  if (injected("access", path)) return -1;
  // AT_EACCESS asks for the effective user, whose rights a later open would use; plain access()
  // asks for the real one.
  return ::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS);
}

}  // namespace file_call

// For writes that bypass these wrappers, such as stdio's when close_file() ends an output file.
void note_file_change() { ++changes; }

std::uint64_t files_version() { return changes; }
