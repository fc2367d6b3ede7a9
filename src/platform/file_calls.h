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

}  // namespace file_call
