/*
 * Turns a journal into the bytes of a replay file and back, and offers the header, entry and
 * number codings singly for live payloads. Encoding builds the body in a writer, then sets it in a
 * frame of magic, version, total length and a closing CRC. Decoding checks that frame from front
 * to back before a reader walks the body, so a damaged file is refused with a message before its
 * entries are looked at. The write and read routines mirror each other field by field and must
 * change together. Entries lean on those before them (slots as steps, repeated keys as a flag), so
 * they can only be read in order from the first.
 */
#include "platform/journal_format.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#include "platform/byte_packing.h"

namespace {

// Eight characters without a closing zero, so each use passes sizeof magic as the length.
constexpr char magic[8] = {'C', 'N', 'X', 'R', 'E', 'P', 'L', '\x1a'};
// 8 + 2 + 4 = 14 bytes, which is also where the body starts.
constexpr std::size_t header_fixed = sizeof magic + 2 + 4;  // magic, version, length
constexpr std::size_t checksum_size = 4;
// This flag and again_flag share the tag byte with the kind, so a kind has the low six bits: 12 is
// the highest now, 63 the most that fits.
constexpr int local_flag = 0x80;
// A key the same as the key before it (a held key's repeats): no bytes of its own.
constexpr int again_flag = 0x40;
// The reader's limit for file names and failure messages; a longer one makes the entry corrupt.
constexpr std::size_t longest_name = 4096;
// The reader's limit for the game version, the names and values of settings, and the date and time
// texts.
constexpr std::size_t longest_text = 256;
constexpr std::size_t most_settings = 64;
// Far beyond a long evening of sets, and it keeps a hostile file's memory bounded.
constexpr std::size_t most_events = 1u << 20;

// The usual reflected CRC-32, over the first `length` bytes only, so decoding can leave out the
// stored checksum at the end. The table is built once, at the first call.
std::uint32_t crc32(const std::string& bytes, std::size_t length) {
  static const std::array<std::uint32_t, 256> table = [] {
    std::array<std::uint32_t, 256> t{};
    for (std::uint32_t n = 0; n < 256; ++n) {
      std::uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  std::uint32_t c = 0xFFFFFFFFu;
  for (std::size_t i = 0; i < length; ++i) c = table[(c ^ static_cast<std::uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
  return c ^ 0xFFFFFFFFu;
}

// ---- writing ----

struct writer {
  std::string out;
  void byte(int v) { out += static_cast<char>(v & 0xFF); }
  // Lowest byte first, whatever the machine's own byte order.
  void fixed(std::uint64_t v, int size) {
    for (int i = 0; i < size; ++i) byte(static_cast<int>(v >> (8 * i) & 0xFF));
  }
  // Seven bits to a byte, lowest first, with the top bit set while more follow. 300 becomes AC 02:
  // its low seven bits are 2C, marked with 80, and 300 >> 7 is 2. Zero still takes one byte.
  void number(std::uint64_t v) {
    while (v >= 0x80) {
      byte(static_cast<int>((v & 0x7F) | 0x80));
      v >>= 7;
    }
    byte(static_cast<int>(v));
  }
  void text(const std::string& s) {
    number(s.size());
    out += s;
  }
  // Both sizes go first: the reader needs the packed size to find the end of the data and the full
  // size to check its limits before unpacking.
  void blob(const std::string& bytes) {
    const std::string packed = pack_bytes(bytes);
    number(bytes.size());
    number(packed.size());
    out += packed;
  }
};

// previous_key is the last key entry, not the last entry, so a repeat is still found when clock
// readings or pointer moves lie between. The local flag is written for each entry and plays no
// part in the comparison.
void write_event(writer& w, const journal_event& e, std::uint64_t previous_slot, const journal_event* previous_key) {
  const bool again =
      e.kind == journal_kind::key && previous_key != nullptr && previous_key->a == e.a && previous_key->b == e.b;
  w.byte(static_cast<int>(e.kind) | (e.local ? local_flag : 0) | (again ? again_flag : 0));
  // Slots must not go down from entry to entry. After slot 5, slot 3 would wrap to a step of 2^64
  // - 2, which read_event refuses.
  w.number(e.slot - previous_slot);
  switch (e.kind) {
    case journal_kind::key:
      if (again) break;
      w.byte(e.a);
      w.byte(e.b);
      break;
    case journal_kind::pointer:
      // Cut to 16 bits to stay within the 0xFFFF that read_event accepts.
      w.number(static_cast<std::uint32_t>(e.a) & 0xFFFF);
      w.number(static_cast<std::uint32_t>(e.b) & 0xFFFF);
      break;
    case journal_kind::buttons:
    case journal_kind::shift: w.byte(e.a); break;
    // The bits of a double have high bits set for ordinary times, so number() would need more than
    // these eight bytes.
    case journal_kind::clock: w.fixed(e.number, 8); break;
    case journal_kind::date:
    case journal_kind::time: w.text(e.text); break;
    case journal_kind::seed: w.number(e.number); break;
    case journal_kind::file_seen:
      w.text(e.text);
      w.text(e.disk_name);
      w.byte(e.a);
      // Whether contents follow hangs on the state byte just written; read_event makes the same
      // test, and the two must agree or the entries after this one are read from the wrong place.
      if ((e.a & file_regular) != 0) w.blob(e.bytes);
      break;
    case journal_kind::whole_read:
      w.text(e.text);
      w.byte(e.a);
      if (e.a == whole_read_new) w.blob(e.bytes);
      // disk_name carries the failure's message here, as it does for a refused lock.
      if (e.a == whole_read_failed) w.text(e.disk_name);
      break;
    case journal_kind::lock:
      w.text(e.text);
      w.byte(e.a);
      if (e.a == 0) w.text(e.disk_name);
      break;
    case journal_kind::digest:
      w.number(static_cast<std::uint32_t>(e.a));
      w.number(static_cast<std::uint32_t>(e.b));
      w.fixed(e.number, 8);
      w.number(e.draws);
      break;
  }
}

void write_header(writer& w, const journal_header& h) {
  w.text(h.game_version);
  w.number(h.seed);
  w.number(static_cast<std::uint32_t>(h.year));
  w.number(static_cast<std::uint32_t>(h.month));
  w.number(static_cast<std::uint32_t>(h.day));
  // Stored as the double's exact bits, so the start time comes back without rounding.
  w.fixed(bits_of(h.start_seconds), 8);
  w.byte(h.mouse_installed ? 1 : 0);
  w.number(h.settings.size());
  for (const auto& [name, value] : h.settings) {
    w.text(name);
    w.text(value);
  }
}

// ---- reading ----

// Every read checks what is left; the first problem stops the reading and
// is kept with the byte where it was found.
struct reader {
  // Only a reference: the string must outlive the reader.
  const std::string& in;
  std::size_t at;
  std::size_t end;
  // The full sizes of the files unpacked so far. blob() keeps the sum within
  // largest_carried_total, so the subtraction there cannot wrap. It starts at 0 with each reader.
  std::size_t unpacked = 0;
  std::string problem;

  bool failed() const { return !problem.empty(); }
  // The message is made before `at` moves, so it names the place of the fault. Moving to the end
  // makes later reads fail at once, and their own complaints are dropped.
  void fail(const std::string& what) {
    if (problem.empty()) problem = "corrupt at byte " + std::to_string(at) + ": " + what;
    at = end;
  }
  // Gives 0 after a failure, which lets callers read several fields in a row and ask failed() once
  // at the end.
  int byte() {
    if (at >= end) {
      fail("an entry runs past the end");
      return 0;
    }
    return static_cast<std::uint8_t>(in[at++]);
  }
  std::uint64_t fixed(int size) {
    std::uint64_t v = 0;
    for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(byte()) << (8 * i);
    return v;
  }
  // Undoes writer::number. If the bytes run out midway, byte() gives 0, which ends the loop with a
  // partial value, so the result counts only when failed() is false.
  std::uint64_t number() {
    std::uint64_t v = 0;
    for (int shift = 0; shift < 64; shift += 7) {
      const int b = byte();
      // Nine bytes bring 63 bits, so a tenth may add just one: anything above 1 would overflow 64
      // bits or ask for an eleventh byte.
      if (shift == 63 && b > 1) break;
      v |= static_cast<std::uint64_t>(b & 0x7F) << shift;
      if ((b & 0x80) == 0) return v;
    }
    fail("a number is too long");
    return 0;
  }
  // Gives 0 on failure, so a refused count or length never reaches a loop or an allocation.
  std::uint64_t number_up_to(std::uint64_t most, const char* what) {
    const std::uint64_t v = number();
    if (v > most) fail(std::string(what) + " is out of range");
    return failed() ? 0 : v;
  }
  std::string text(std::size_t longest) {
    const std::size_t size = number_up_to(longest, "a text's length");
    // Compared with what is left rather than as at + size, which could overflow.
    if (size > end - at) fail("a text runs past the end");
    if (failed()) return std::string();
    std::string s = in.substr(at, size);
    at += size;
    return s;
  }
  // Every limit is checked before unpacking, so the claimed size is held to the caps for one file
  // and for all of them together before any unpacking work is done.
  std::string blob() {
    const std::size_t size = number_up_to(largest_carried_file, "a file's size");
    const std::size_t packed_size = number();
    if (!failed() && packed_size > end - at) fail("a file runs past the end");
    if (!failed() && size > largest_carried_total - unpacked) fail("the files are too large together");
    if (failed()) return std::string();
    std::string bytes;
    if (!unpack_bytes(in.substr(at, packed_size), size, bytes)) fail("a file's bytes are damaged");
    at += packed_size;
    unpacked += size;
    return bytes;
  }
};

// Fills only the fields its kind uses, so `e` should come in fresh, or values from an earlier
// entry stay in it. On false its contents mean nothing.
bool read_event(reader& r, journal_event& e, std::uint64_t previous_slot, const journal_event* previous_key) {
  const int tag = r.byte();
  // With both flags masked off, a tag of 0x81 is a local key and 0x41 a repeated one.
  const int kind = tag & ~(local_flag | again_flag);
  const bool again = (tag & again_flag) != 0;
  if (r.failed()) return false;
  if (kind < static_cast<int>(journal_kind::key) || kind > static_cast<int>(journal_kind::digest)) {
    r.fail("an entry of unknown kind " + std::to_string(kind));
    return false;
  }
  e.kind = static_cast<journal_kind>(kind);
  e.local = (tag & local_flag) != 0;
  // Must come before the key case below, which reads through previous_key without a further look.
  if (again && (e.kind != journal_kind::key || previous_key == nullptr)) {
    r.fail("a repeated entry with nothing to repeat");
    return false;
  }
  const std::uint64_t step = r.number();
  // Keeps the sum on the next line from wrapping round to an earlier slot.
  if (step > UINT64_MAX - previous_slot) r.fail("a point is out of range");
  e.slot = previous_slot + step;
  switch (e.kind) {
    case journal_kind::key:
      e.a = again ? previous_key->a : r.byte();
      e.b = again ? previous_key->b : r.byte();
      break;
    case journal_kind::pointer:
      e.a = static_cast<int>(r.number_up_to(0xFFFF, "a pointer's x"));
      e.b = static_cast<int>(r.number_up_to(0xFFFF, "a pointer's y"));
      break;
    case journal_kind::buttons:
      e.a = r.byte();
      if (e.a > 7) r.fail("mouse buttons are out of range");
      break;
    case journal_kind::shift: e.a = r.byte(); break;
    case journal_kind::clock: e.number = r.fixed(8); break;
    case journal_kind::date:
    case journal_kind::time: e.text = r.text(longest_text); break;
    case journal_kind::seed: e.number = r.number(); break;
    case journal_kind::file_seen:
      e.text = r.text(longest_name);
      e.disk_name = r.text(longest_name);
      e.a = r.byte();
      // 0 (absent), 1 and 2 pass, each also with the read-only bit; 5, a regular read-only file,
      // brings contents. 3 is refused as both regular and other, and so is any bit above 4.
      if ((e.a & ~(file_regular | file_other | file_read_only)) != 0 ||
          ((e.a & file_regular) != 0 && (e.a & file_other) != 0))
        r.fail("a file's state is unknown");
      if ((e.a & file_regular) != 0) e.bytes = r.blob();
      break;
    case journal_kind::whole_read:
      e.text = r.text(longest_name);
      e.a = r.byte();
      if (e.a > whole_read_new) r.fail("a reading's outcome is unknown");
      // whole_read_same brings neither contents nor a message, so such an entry ends at its
      // outcome byte.
      if (e.a == whole_read_new) e.bytes = r.blob();
      if (e.a == whole_read_failed) e.disk_name = r.text(longest_name);
      break;
    case journal_kind::lock:
      e.text = r.text(longest_name);
      e.a = r.byte();
      if (e.a > 1) r.fail("a lock's outcome is unknown");
      if (e.a == 0) e.disk_name = r.text(longest_name);
      break;
    case journal_kind::digest:
      e.a = static_cast<int>(r.number_up_to(0xFFFF, "a set number"));
      e.b = static_cast<int>(r.number_up_to(0xFFFF, "a round number"));
      e.number = r.fixed(8);
      e.draws = r.number();
      break;
  }
  return !r.failed();
}

void read_header(reader& r, journal_header& h) {
  h.game_version = r.text(longest_text);
  h.seed = r.number();
  h.year = static_cast<int>(r.number_up_to(9999, "the year"));
  h.month = static_cast<int>(r.number_up_to(12, "the month"));
  h.day = static_cast<int>(r.number_up_to(31, "the day"));
  // number_up_to sets only the upper ends; the zeros are caught here. The failed() test matters
  // little to the message, since the first problem is the one kept.
  if (!r.failed() && (h.year < 1 || h.month < 1 || h.day < 1)) r.fail("the date is out of range");
  h.start_seconds = double_of(r.fixed(8));
  // Put as "not within the range" so that a NaN, for which both comparisons are false, is refused
  // too.
  if (!r.failed() && !(h.start_seconds >= 0 && h.start_seconds < 86400)) r.fail("the time of day is out of range");
  const int flags = r.byte();
  if (flags > 1) r.fail("unknown flags");
  h.mouse_installed = flags == 1;
  const std::size_t settings = r.number_up_to(most_settings, "the number of settings");
  for (std::size_t i = 0; i < settings && !r.failed(); ++i) {
    std::string name = r.text(longest_text);
    std::string value = r.text(longest_text);
    h.settings.emplace_back(std::move(name), std::move(value));
  }
}

void put_fixed(std::string& out, std::uint64_t v, int size) {
  for (int i = 0; i < size; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// Does no bounds check: the caller makes sure that at + size lies within the string. The cast to
// an unsigned byte keeps a byte of 0x80 or more from spreading its sign over the higher bits.
std::uint64_t get_fixed(const std::string& in, std::size_t at, int size) {
  std::uint64_t v = 0;
  for (int i = 0; i < size; ++i) v |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(in[at + i])) << (8 * i);
  return v;
}

}  // namespace

std::string encode_replay(const replay_journal& journal) {
  writer w;
  write_header(w, journal.header);
  w.number(journal.events.size());
  std::uint64_t slot = 0;
  // Points into journal.events, which does not change while it is being encoded.
  const journal_event* previous_key = nullptr;
  for (const journal_event& e : journal.events) {
    write_event(w, e, slot, previous_key);
    slot = e.slot;
    if (e.kind == journal_kind::key) previous_key = &e;
  }

  std::string out(magic, sizeof magic);
  put_fixed(out, replay_format_version, 2);
  // The length counts the whole file, itself and the checksum included: a body of 50 bytes gives
  // 14 + 50 + 4 = 68.
  put_fixed(out, header_fixed + w.out.size() + checksum_size, 4);
  out += w.out;
  // Runs over everything before it, magic and length too, so it has to be the last thing added.
  put_fixed(out, crc32(out, out.size()), 4);
  return out;
}

// On failure the journal is left empty and `message` says why; on success `message` is not
// touched.
bool decode_replay(const std::string& bytes, replay_journal& journal, std::string& message) {
  journal = replay_journal{};
  if (bytes.size() < sizeof magic || bytes.compare(0, sizeof magic, magic, sizeof magic) != 0) {
    message = "not a Cannonix replay";
    return false;
  }
  if (bytes.size() < header_fixed) {
    message = "truncated: " + std::to_string(bytes.size()) + " bytes, too few for a replay's header";
    return false;
  }
  const auto version = static_cast<int>(get_fixed(bytes, sizeof magic, 2));
  // Looked at before length and checksum, so a file of a later format is reported as such even if
  // the rest of its layout differs.
  if (version > replay_format_version) {
    message = "made by a newer Cannonix: replay format " + std::to_string(version) + ", this one reads up to " +
              std::to_string(replay_format_version);
    return false;
  }
  if (version < 1) {
    message = "corrupt: replay format 0 does not exist";
    return false;
  }
  const std::uint64_t length = get_fixed(bytes, sizeof magic + 2, 4);
  // Comes before the comparison with the real size; otherwise a damaged, huge length would be
  // reported as a truncated file.
  if (length > largest_replay) {
    message = "corrupt: it says it has " + std::to_string(length) + " bytes, more than a replay may have";
    return false;
  }
  if (bytes.size() < length) {
    message = "truncated: " + std::to_string(bytes.size()) + " of its " + std::to_string(length) + " bytes";
    return false;
  }
  // The second test keeps the subtraction below from wrapping, and the body from ending before it
  // starts: a length of 16 would put its end at byte 12, ahead of byte 14.
  if (bytes.size() > length || length < header_fixed + checksum_size) {
    message = "corrupt: " + std::to_string(bytes.size()) + " bytes where it says " + std::to_string(length);
    return false;
  }
  const std::size_t body_end = length - checksum_size;
  if (crc32(bytes, body_end) != get_fixed(bytes, body_end, 4)) {
    message = "corrupt: its checksum does not match its bytes";
    return false;
  }

  // Ends at the checksum, so no entry can run into it. Positions are those in the whole file, and
  // so are the bytes named in messages.
  reader r{bytes, header_fixed, body_end, 0, std::string()};
  read_header(r, journal.header);
  // Every entry takes at least two bytes: a count beyond that is a lie.
  const std::size_t count =
      r.number_up_to(std::min((body_end - std::min(r.at, body_end)) / 2, most_events), "the number of entries");
  std::uint64_t slot = 0;
  // A copy, not a pointer into journal.events: the vector moves its entries as it grows. any_key
  // tells a real key from this default one, which would otherwise pass as a key with character 0.
  journal_event previous_key;
  bool any_key = false;
  for (std::size_t i = 0; i < count && !r.failed(); ++i) {
    journal_event e;
    if (!read_event(r, e, slot, any_key ? &previous_key : nullptr)) break;
    slot = e.slot;
    if (e.kind == journal_kind::key) {
      // Copied before the move below empties `e`.
      previous_key = e;
      any_key = true;
    }
    journal.events.push_back(std::move(e));
  }
  if (!r.failed() && r.at != body_end) r.fail("bytes after the last entry");
  if (r.failed()) {
    message = r.problem;
    // Drops the entries read before the problem, so a caller does not get half a journal.
    journal = replay_journal{};
    return false;
  }
  return true;
}

bool read_replay_file(const std::string& path, replay_journal& journal, std::string& message) {
  journal = replay_journal{};
  // Without O_NONBLOCK, opening a named pipe would hang until something wrote to it; the check
  // that follows then turns it away.
  const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    message = path + ": cannot be read: " + std::strerror(errno);
    return false;
  }
  struct stat about {};
  // Asks about the open descriptor, not the path, so the answer holds for the very file that is
  // read.
  if (::fstat(fd, &about) != 0 || !S_ISREG(about.st_mode)) {
    ::close(fd);
    message = path + ": not a regular file";
    return false;
  }
  std::string bytes;
  char chunk[65536];
  bool too_large = false;
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) {
      // The message is put together before close, which may change errno.
      message = path + ": cannot be read: " + std::strerror(errno);
      ::close(fd);
      return false;
    }
    if (got == 0) break;
    // Tested before appending, so the buffer never holds more than largest_replay bytes, even if
    // the file grows during the reading.
    if (bytes.size() + static_cast<std::size_t>(got) > largest_replay) {
      too_large = true;
      break;
    }
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  if (too_large) {
    message = path + ": too large for a replay (more than " + std::to_string(largest_replay >> 20) + " MiB)";
    return false;
  }
  if (!decode_replay(bytes, journal, message)) {
    message = path + ": " + message;
    return false;
  }
  return true;
}

bool write_replay_file(const std::string& path, const replay_journal& journal, std::string& message) {
  const std::string bytes = encode_replay(journal);
  std::FILE* file = std::fopen(path.c_str(), "wb");
  bool ok = file != nullptr && std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  // Closing flushes what is still buffered, so a full disk may show up only here.
  if (file != nullptr && std::fclose(file) != 0) ok = false;
  if (!ok) message = path + ": cannot be written: " + std::strerror(errno);
  return ok;
}

// The encoded size with the files' contents left out. The frame, names and readings still count,
// and an entry that carries a file still writes its two sizes.
std::size_t journal_input_bytes(const replay_journal& journal) {
  replay_journal bare = journal;
  for (journal_event& e : bare.events) e.bytes.clear();
  return encode_replay(bare).size();
}

// ---- the pieces, for the live payloads ----

void append_journal_header(std::string& out, const journal_header& header) {
  writer w;
  write_header(w, header);
  out += w.out;
}

// Adds the bare entry, without frame or checksum. The caller keeps the previous slot and key
// between calls, and the reading side must start from the same ones and step them alike.
void append_journal_event(std::string& out, const journal_event& e, std::uint64_t previous_slot,
                          const journal_event* previous_key) {
  writer w;
  write_event(w, e, previous_slot, previous_key);
  out += w.out;
}

void append_journal_number(std::string& out, std::uint64_t value) {
  writer w;
  w.number(value);
  out += w.out;
}

// Reads from `at` and moves it past the header, ready for the next piece. `problem` is empty on
// success.
bool read_journal_header(const std::string& in, std::size_t& at, journal_header& header, std::string& problem) {
  reader r{in, at, in.size(), 0, std::string()};
  header = journal_header{};
  read_header(r, header);
  at = r.at;
  problem = r.problem;
  return !r.failed();
}

// The running total of unpacked files starts anew with each call, so that limit holds for a single
// entry here.
bool read_journal_event(const std::string& in, std::size_t& at, journal_event& e, std::uint64_t previous_slot,
                        const journal_event* previous_key, std::string& problem) {
  reader r{in, at, in.size(), 0, std::string()};
  const bool ok = read_event(r, e, previous_slot, previous_key);
  at = r.at;
  problem = r.problem;
  return ok;
}

// `value` is 0 on failure, so the return value is what tells a refused number from a real 0.
bool read_journal_number(const std::string& in, std::size_t& at, std::uint64_t most, std::uint64_t& value,
                         std::string& problem) {
  reader r{in, at, in.size(), 0, std::string()};
  value = r.number_up_to(most, "a number");
  at = r.at;
  problem = r.problem;
  return !r.failed();
}
