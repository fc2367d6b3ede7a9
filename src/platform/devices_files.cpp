// Files in the current directory, by number as the game knows them: line
// files (text lines ended by CR LF) and record files (fixed-length records
// counted from 1, read into and written from one buffer per file, over which
// the program lays its fields). Every failure answers false and leaves
// "<file name>: <reason>" behind for last_file_error(). A name is looked up
// without regard to letter case when the exact one does not exist. Only
// regular files are opened: a pipe, a device or a folder under a game file's
// name would hang the program or feed it without end. A link is followed
// only as file_links.cpp allows.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/file_calls.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/journal_hooks.h"

namespace {

enum class file_kind { lines_in, lines_out, records };

struct field_span {
  std::size_t offset = 0;
  std::size_t width = 0;
};

struct open_file {
  std::string name;  // as the messages give it
  std::string path;  // where it is: the end of a link the game follows
  file_kind kind = file_kind::lines_in;
  std::FILE* stream = nullptr;  // line files
  std::uint64_t bytes_read = 0;  // of a line file, up to largest_line_file
  int descriptor = -1;          // record files
  bool read_only = false;
  std::size_t record_length = 0;
  std::string buffer;              // the record buffer
  std::vector<field_span> fields;  // fields 1..n at 0..n-1
};

// As BASIC's string input holds them; the rest of a longer line is skipped.
constexpr std::size_t longest_line = 255;
// The game's line files are a few short lines; past this a file reads as
// ended, so that a huge one (a line without end, say) cannot stall the start.
constexpr std::uint64_t largest_line_file = std::uint64_t{1} << 20;

// How often a copy waiting for a locked file looks again.
constexpr double lock_retry_seconds = 0.01;

std::map<int, open_file> files;
std::string file_error;
// The reason the last failing open_regular gave is noted already.
bool open_reason_noted = false;
// A lock was not to be had on a file system without locks, and nobody asked yet.
bool lockless_news = false;
bool lockless_told = false;

bool fail(const std::string& name, const std::string& reason) { return file_failure(name, reason); }

bool fail_errno(const std::string& name) { return fail(name, std::strerror(errno)); }

bool write_refused(int error) { return error == EACCES || error == EPERM || error == EROFS; }

// A file without any write permission counts as read-only even for a user
// the system would let write it: the player made it so.
bool mode_is_read_only(const struct stat& about) { return (about.st_mode & 0222) == 0; }

// Opens the file of `name` when it is a regular file; anything else is
// refused at once, without waiting for a writer at the other end of a pipe.
// `path` is where it was found.
int open_regular(const std::string& name, int flags, mode_t mode, struct stat& about, std::string& path) {
  open_reason_noted = false;
  file_place place;
  if (!find_file_place(name, place)) {
    open_reason_noted = true;
    return -1;
  }
  path = place.path;
  // O_NOFOLLOW: nor a link put in the file's place since it was looked at.
  int fd = file_call::open(path, flags | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, mode);
  if (fd < 0) return -1;
  bool known = file_call::fstat(fd, about, name) == 0;
  if (!known || !S_ISREG(about.st_mode)) {
    int error = known ? 0 : errno;
    ::close(fd);
    errno = error;
    return -1;
  }
  ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  return fd;
}

// The reason open_regular gave -1.
bool fail_open(const std::string& name) {
  if (open_reason_noted) return false;
  if (errno == 0) return fail(name, "not a regular file");
  return fail_errno(name);
}

// A record file, created when absent; read-only when it cannot be written.
int open_record_descriptor(const std::string& name, bool& read_only, std::string& path) {
  struct stat about {};
  int fd = open_regular(name, O_RDWR | O_CREAT, 0666, about, path);
  read_only = false;
  if (fd < 0 && !open_reason_noted && write_refused(errno)) {
    const int refused = errno;
    fd = open_regular(name, O_RDONLY, 0, about, path);
    read_only = true;
    // Absent, and the folder refuses a new file: that is what to say.
    if (fd < 0 && !open_reason_noted && errno == ENOENT) {
      fail(name, std::string("cannot be made in this folder: ") + std::strerror(refused));
      open_reason_noted = true;
    }
  }
  if (fd >= 0 && mode_is_read_only(about)) read_only = true;
  return fd;
}

open_file* find_file(int file) {
  auto found = files.find(file);
  return found == files.end() ? nullptr : &found->second;
}

// The file by number, or nullptr with the reason noted.
open_file* file_for(int file, const char* what) {
  open_file* f = find_file(file);
  if (f == nullptr) fail("file #" + std::to_string(file), std::string("not open") + what);
  return f;
}

bool number_is_free(int file, const std::string& name) {
  if (file < 1) return fail(name, "bad file number " + std::to_string(file));
  if (find_file(file) != nullptr) return fail(name, "file number " + std::to_string(file) + " is already open");
  return true;
}

bool close_one(open_file& f) {
  bool ok = true;
  if (f.stream != nullptr && std::fclose(f.stream) != 0) ok = fail_errno(f.name);
  if (f.descriptor >= 0 && file_call::close(f.descriptor, f.name) != 0) ok = fail_errno(f.name);
  f.stream = nullptr;
  f.descriptor = -1;
  return ok;
}

open_file* record_file_for(int file) {
  open_file* f = file_for(file, " as a record file");
  if (f != nullptr && f->kind != file_kind::records) {
    fail(f->name, "not a record file");
    return nullptr;
  }
  return f;
}

field_span* field_of(int file, int field) {
  open_file* f = record_file_for(file);
  if (f == nullptr) return nullptr;
  if (field < 1 || field > static_cast<int>(f->fields.size())) {
    fail(f->name, "no field " + std::to_string(field));
    return nullptr;
  }
  return &f->fields[field - 1];
}

// Where record n starts, or -1 for a record number that cannot exist.
off_t record_offset(const open_file& f, int n) {
  if (n < 1) return -1;
  return static_cast<off_t>(n - 1) * static_cast<off_t>(f.record_length);
}

}  // namespace

void files_close_all() {
  for (auto& [number, f] : files) close_one(f);
  files.clear();
  lockless_news = lockless_told = false;
}

const std::string& last_file_error() { return file_error; }

bool file_failure(const std::string& name, const std::string& reason) {
  file_error = name + ": " + reason;
  return false;
}

int free_file_number() {
  int file = 1;
  while (find_file(file) != nullptr) ++file;
  return file;
}

bool open_lines(int file, const std::string& game_name, const std::string& mode) {
  journal_file_seen(game_name);
  const std::string name = name_on_disk(game_name);
  if (!number_is_free(file, name)) return false;
  file_kind kind;
  const char* stdio_mode;
  if (mode == "input") {
    kind = file_kind::lines_in;
    stdio_mode = "rb";
  } else if (mode == "output") {
    kind = file_kind::lines_out;
    stdio_mode = "wb";
  } else {
    return fail(name, "unknown mode \"" + mode + "\"");
  }
  open_file f;
  struct stat about {};
  const bool input = kind == file_kind::lines_in;
  int fd = open_regular(name, input ? O_RDONLY : O_WRONLY | O_CREAT | O_TRUNC, 0666, about, f.path);
  if (fd < 0) return fail_open(name);
  if (input) f.read_only = mode_is_read_only(about) || (::access(f.path.c_str(), W_OK) != 0 && write_refused(errno));
  std::FILE* stream = ::fdopen(fd, stdio_mode);
  if (stream == nullptr) {
    fail_errno(name);
    ::close(fd);
    return false;
  }
  f.name = name;
  f.kind = kind;
  f.stream = stream;
  files[file] = std::move(f);
  return true;
}

bool open_records(int file, const std::string& game_name, int record_length) {
  journal_file_seen(game_name);
  const std::string name = name_on_disk(game_name);
  if (!number_is_free(file, name)) return false;
  if (record_length < 1) return fail(name, "bad record length " + std::to_string(record_length));
  open_file f;
  int descriptor = open_record_descriptor(name, f.read_only, f.path);
  if (descriptor < 0) return fail_open(name);
  f.name = name;
  f.kind = file_kind::records;
  f.descriptor = descriptor;
  f.record_length = static_cast<std::size_t>(record_length);
  f.buffer.assign(f.record_length, '\0');
  files[file] = std::move(f);
  return true;
}

bool at_end(int file) {
  open_file* f = find_file(file);
  if (f == nullptr || f->kind != file_kind::lines_in || f->bytes_read >= largest_line_file) return true;
  int c = std::getc(f->stream);
  if (c == EOF) return true;
  std::ungetc(c, f->stream);
  return false;
}

std::string read_line(int file) {
  open_file* f = file_for(file, " for input");
  if (f == nullptr) return std::string();
  if (f->kind != file_kind::lines_in) {
    fail(f->name, "not open for input");
    return std::string();
  }
  std::string line;
  std::uint64_t& count = f->bytes_read;
  int c = count < largest_line_file ? std::getc(f->stream) : EOF;
  if (c == EOF) {
    if (std::ferror(f->stream)) fail_errno(f->name);
    else fail(f->name, "input past end of file");
    return line;
  }
  // A line ends at CR LF, and also at a lone LF or a lone CR.
  for (++count; c != EOF; c = ++count <= largest_line_file ? getc_unlocked(f->stream) : EOF) {
    if (c == '\n') break;
    if (c == '\r') {
      int after = count < largest_line_file ? getc_unlocked(f->stream) : EOF;
      if (after == '\n')
        ++count;
      else if (after != EOF)
        std::ungetc(after, f->stream);
      break;
    }
    if (line.size() < longest_line) line.push_back(static_cast<char>(c));
  }
  if (std::ferror(f->stream)) fail_errno(f->name);
  return line;
}

bool write_line(int file, const std::string& text) {
  open_file* f = file_for(file, " for output");
  if (f == nullptr) return false;
  if (f->kind != file_kind::lines_out) return fail(f->name, "not open for output");
  if (std::fwrite(text.data(), 1, text.size(), f->stream) != text.size() || std::fputs("\r\n", f->stream) == EOF)
    return fail_errno(f->name);
  return true;
}

void define_fields(int file, const std::vector<int>& widths) {
  open_file* f = record_file_for(file);
  if (f == nullptr) return;
  // A field that would reach past the record is cut at its end.
  f->fields.clear();
  std::size_t offset = 0;
  for (int width : widths) {
    std::size_t wanted = static_cast<std::size_t>(std::max(width, 0));
    std::size_t fits = std::min(wanted, f->record_length - offset);
    if (fits < wanted) fail(f->name, "fields longer than the record");
    f->fields.push_back(field_span{offset, fits});
    offset += fits;
  }
}

void set_field(int file, int field, const std::string& text) {
  field_span* span = field_of(file, field);
  if (span == nullptr) return;
  std::string& buffer = find_file(file)->buffer;
  std::string stored = text.substr(0, span->width);
  stored.resize(span->width, ' ');
  buffer.replace(span->offset, span->width, stored);
}

std::string get_field(int file, int field) {
  field_span* span = field_of(file, field);
  if (span == nullptr) return std::string();
  return find_file(file)->buffer.substr(span->offset, span->width);
}

std::string int_to_bytes(int n) {
  auto value = static_cast<std::uint16_t>(n);
  return std::string{static_cast<char>(value & 0xFF), static_cast<char>(value >> 8)};
}

int bytes_to_int(const std::string& s) {
  unsigned low = s.size() > 0 ? static_cast<unsigned char>(s[0]) : 0;
  unsigned high = s.size() > 1 ? static_cast<unsigned char>(s[1]) : 0;
  return static_cast<std::int16_t>(static_cast<std::uint16_t>(low | high << 8));
}

bool get_record(int file, int n) {
  open_file* f = record_file_for(file);
  if (f == nullptr) return false;
  off_t offset = record_offset(*f, n);
  if (offset < 0) return fail(f->name, "bad record number " + std::to_string(n));
  std::size_t got = 0;
  while (got < f->record_length) {
    ssize_t r = file_call::pread(f->descriptor, f->buffer.data() + got, f->record_length - got,
                                 offset + static_cast<off_t>(got), f->name);
    if (r < 0) return fail_errno(f->name);
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  // What lies past the end of the file reads as zero bytes.
  std::fill(f->buffer.begin() + static_cast<std::ptrdiff_t>(got), f->buffer.end(), '\0');
  return true;
}

bool put_record(int file, int n) {
  open_file* f = record_file_for(file);
  if (f == nullptr) return false;
  off_t offset = record_offset(*f, n);
  if (offset < 0) return fail(f->name, "bad record number " + std::to_string(n));
  if (f->read_only) return fail(f->name, "read-only");
  std::size_t done = 0;
  while (done < f->record_length) {
    ssize_t w = file_call::pwrite(f->descriptor, f->buffer.data() + done, f->record_length - done,
                                  offset + static_cast<off_t>(done), f->name);
    if (w < 0) return fail_errno(f->name);
    done += static_cast<std::size_t>(w);
  }
  return true;
}

std::int64_t file_length(int file) {
  open_file* f = file_for(file, "");
  if (f == nullptr) return -1;
  int descriptor = f->descriptor;
  if (f->stream != nullptr) {
    if (f->kind == file_kind::lines_out && std::fflush(f->stream) != 0) {
      fail_errno(f->name);
      return -1;
    }
    descriptor = ::fileno(f->stream);
  }
  struct stat about {};
  if (file_call::fstat(descriptor, about, f->name) != 0) {
    fail_errno(f->name);
    return -1;
  }
  return static_cast<std::int64_t>(about.st_size);
}

bool flush_file(int file) {
  open_file* f = file_for(file, "");
  if (f == nullptr) return false;
  int descriptor = f->descriptor;
  if (f->stream != nullptr) {
    if (f->kind == file_kind::lines_out && std::fflush(f->stream) != 0) return fail_errno(f->name);
    descriptor = ::fileno(f->stream);
  }
  if (file_call::fsync(descriptor, f->name) != 0) return fail_errno(f->name);
  return true;
}

void close_file(int file) {
  open_file* f = find_file(file);
  if (f == nullptr) return;
  if (f->kind == file_kind::lines_out) note_file_change();  // what stdio still held reaches the file
  close_one(*f);
  files.erase(file);
}

bool delete_file(const std::string& game_name) {
  const std::string name = name_on_disk(game_name);
  // A link stays: its end is the player's file, kept elsewhere on purpose.
  struct stat about {};
  if (file_call::lstat(name, about) == 0 && S_ISLNK(about.st_mode)) return fail(name, "a link: left as it is");
  if (file_call::unlink(name) != 0) return fail_errno(name);
  return true;
}

bool rename_file(const std::string& game_old_name, const std::string& game_new_name) {
  // Onto the file that already answers to the new name, not beside it.
  const std::string old_name = name_on_disk(game_old_name);
  const std::string new_name = name_on_disk(game_new_name);
  if (file_call::rename(old_name, new_name) != 0) return fail_errno(old_name);
  return true;
}

bool file_exists(const std::string& name) {
  journal_file_seen(name);
  struct stat about {};
  // A name that cannot be looked up may well be there: nothing is to be
  // made afresh in its place.
  return file_call::stat(name_on_disk(name), about) == 0 || (errno != ENOENT && errno != ENOTDIR);
}

bool file_is_read_only(int file) {
  open_file* f = find_file(file);
  return f != nullptr && f->read_only;
}

namespace {

bool hold_file(open_file* f, double seconds) {
  // Counted in retries rather than on a clock: the host's wait may be virtual.
  const long retries = static_cast<long>(seconds / lock_retry_seconds);
  long tried = 0;
  for (;;) {
    if (file_call::flock(f->descriptor, LOCK_EX | LOCK_NB, f->name) != 0) {
      if (errno == EWOULDBLOCK) {
        if (tried++ >= retries) return fail(f->name, "in use by another copy of the program");
        host_wait_for_other_copy(lock_retry_seconds);
        continue;
      }
      // A file system without locks: one copy at a time works as it always did.
      if (errno == ENOLCK || errno == EOPNOTSUPP || errno == ENOSYS) {
        lockless_news = !lockless_told;
        return true;
      }
      return fail_errno(f->name);
    }
    // The copy that held the lock may have put a new version in the name's
    // place, or removed the file: then the file under the name is the one to use.
    struct stat held {
    }, named{};
    if (file_call::fstat(f->descriptor, held, f->name) != 0) return fail_errno(f->name);
    if (file_call::stat(f->name, named) == 0) {
      if (named.st_dev == held.st_dev && named.st_ino == held.st_ino) {
        remove_stale_copies(f->path, 0);
        return true;
      }
    } else if (errno != ENOENT) {
      return fail_errno(f->name);
    }
    bool read_only = false;
    std::string path;
    int fresh = open_record_descriptor(f->name, read_only, path);
    if (fresh < 0) return fail_open(f->name);
    f->path = path;
    ::close(f->descriptor);
    f->descriptor = fresh;
    f->read_only = read_only;
  }
}

}  // namespace

bool lock_file(int file, double seconds) {
  open_file* f = record_file_for(file);
  if (f == nullptr) return false;
  const std::string name = f->name;
  std::string refused;
  if (!journal_lock_may_try(name, refused)) return fail(name, refused);
  const bool held = hold_file(f, seconds);
  journal_lock_outcome(name, held);
  return held;
}

namespace {

bool read_all(open_file* f, std::string& bytes, std::size_t largest) {
  struct stat about {};
  if (file_call::fstat(f->descriptor, about, f->name) != 0) return fail_errno(f->name);
  const auto too_large = [&](std::uint64_t size) {
    bytes.clear();
    return fail(f->name, "too large (" + std::to_string(size) + " bytes, at most " + std::to_string(largest) +
                             "): left as it is");
  };
  const auto size = static_cast<std::uint64_t>(about.st_size);
  if (size > largest) return too_large(size);
  // One read for all of it, and one more that finds the end; a file that
  // grows meanwhile is read only up to one byte past the bound.
  const std::size_t room = largest + 1;
  std::size_t got = 0;
  bytes.resize(std::min<std::size_t>(std::max<std::size_t>(static_cast<std::size_t>(size) + 1, 64 * 1024), room));
  for (;;) {
    if (got == bytes.size()) {
      if (got == room) return too_large(got);
      bytes.resize(std::min(room, got * 2));
    }
    ssize_t r =
        file_call::pread(f->descriptor, bytes.data() + got, bytes.size() - got, static_cast<off_t>(got), f->name);
    if (r < 0) {
      bytes.clear();
      return fail_errno(f->name);
    }
    if (r == 0) break;
    got += static_cast<std::size_t>(r);
  }
  bytes.resize(got);
  return true;
}

}  // namespace

bool read_whole_file(int file, std::string& bytes, std::size_t largest) {
  open_file* f = record_file_for(file);
  bytes.clear();
  if (f == nullptr) return false;
  return journal_whole_read(f->name, read_all(f, bytes, largest), bytes);
}

bool lock_missing_news() {
  if (!lockless_news) return false;
  lockless_news = false;
  lockless_told = true;
  return true;
}
