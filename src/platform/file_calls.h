// The system calls of the file services, inside the machine only. Each one
// is counted and can be made to fail on demand (file_faults.h); otherwise
// they are the plain POSIX calls, EINTR retried.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

namespace file_call {

int open(const std::string& path, int flags, mode_t mode = 0);
ssize_t pread(int fd, void* buffer, size_t size, off_t offset, const std::string& path);
ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset, const std::string& path);
int fstat(int fd, struct stat& about, const std::string& path);
int stat(const std::string& path, struct stat& about);
int fsync(int fd, const std::string& path);
int flock(int fd, int operation, const std::string& path);
int close(int fd, const std::string& path);
int rename(const std::string& from, const std::string& to);
int unlink(const std::string& path);
// Without following a link at the end of the path.
int lstat(const std::string& path, struct stat& about);
// The text of a link; false with errno set otherwise.
bool readlink(const std::string& path, std::string& text);
// Relative to an open folder.
int openat(int folder, const std::string& name, int flags, mode_t mode, const std::string& path);
int fstatat(int folder, const std::string& name, struct stat& about, const std::string& path);
int renameat(int folder, const std::string& from, const std::string& to, const std::string& path);
int fchmod(int fd, mode_t mode, const std::string& path);
int fchown(int fd, uid_t owner, gid_t group, const std::string& path);
// Whether the user running the program may write the file (effective ids).
int access_for_writing(const std::string& path);

}  // namespace file_call
