// The journal's two sides: a recording notes each input at the slot where it
// came and each reading as it was taken; a replay puts the inputs back at
// their slots and answers the readings from the recording, in order.
//
// Slots: with k looks begun so far, an input that comes inside look k (the
// host's answer to the program's look for input) is at slot 2k + 1; one that
// comes outside any look (during a delay, a tone, a flash) at 2k + 2, so a
// replay puts it in just as look k + 1 begins. Nothing the program does
// between two looks depends on its input, so the machine is the same at
// every look.
#include "platform/journal.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <utility>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/file_names.h"
#include "platform/host.h"
#include "platform/journal_hooks.h"

namespace {

enum class journal_mode { off, recording, replaying };

// A file the journal notes is read whole; a bigger one than this is noted
// as something other than a game file.
constexpr std::size_t largest_file = 16u << 20;

struct journal_run {
  journal_mode mode = journal_mode::off;
  replay_journal journal;
  bool seeded = false;
  std::uint64_t looks = 0;
  bool in_look = false;
  bool local = false;
  // What each file holds as far as the program knows (read or written by it).
  std::map<std::string, std::string> expected;
  std::set<std::string> seen;
  // The replay's places in the events: the next input, the next of the rest.
  std::size_t next_input = 0;
  std::size_t next_other = 0;
};

journal_run run;

void report_and_end(const std::string& message) {
  host_report_problem(message);
  host_exit(journal_divergence_exit_code);
}

void (*divergence_handler)(const std::string&) = report_and_end;

bool is_input(journal_kind kind) { return kind >= journal_kind::key && kind <= journal_kind::shift; }

const char* kind_name(journal_kind kind) {
  switch (kind) {
    case journal_kind::key: return "a key";
    case journal_kind::pointer: return "a pointer move";
    case journal_kind::buttons: return "the mouse buttons";
    case journal_kind::shift: return "the shift keys";
    case journal_kind::clock: return "a reading of the clock";
    case journal_kind::date: return "a reading of the date";
    case journal_kind::time: return "a reading of the time";
    case journal_kind::seed: return "the random seed";
    case journal_kind::file_seen: return "a first look at a file";
    case journal_kind::whole_read: return "a reading of a whole file";
    case journal_kind::lock: return "a lock on a file";
    case journal_kind::digest: return "a state digest";
  }
  return "an unknown entry";
}

std::string where(int set, int round) {
  if (round == 0) return "at the end of set " + std::to_string(set);
  return "in round " + std::to_string(round) + " of set " + std::to_string(set);
}

std::string described(const journal_event& e) {
  std::string text = kind_name(e.kind);
  if (e.kind == journal_kind::digest) text += " " + where(e.a, e.b);
  if (!e.text.empty() && e.kind >= journal_kind::file_seen && e.kind <= journal_kind::lock) text += " (" + e.text + ")";
  return text;
}

// The replay stops here: live input from now on, and the host learns why.
void diverge(const std::string& message) {
  run.mode = journal_mode::off;
  divergence_handler("replay: " + message);
}

bool recording() { return run.mode == journal_mode::recording; }
bool replaying() { return run.mode == journal_mode::replaying; }

std::uint64_t slot_now() { return run.in_look ? 2 * run.looks + 1 : 2 * run.looks + 2; }

journal_event& note(journal_kind kind) {
  journal_event e;
  e.kind = kind;
  e.slot = slot_now();
  e.local = run.local;
  run.journal.events.push_back(std::move(e));
  return run.journal.events.back();
}

// The last input noted of this kind, when it is at this very slot and
// nothing came after it: a newer value of the same kind replaces it.
journal_event* same_slot_input(journal_kind kind) {
  if (run.journal.events.empty()) return nullptr;
  journal_event& last = run.journal.events.back();
  return last.kind == kind && last.slot == slot_now() ? &last : nullptr;
}

// The value an input of this kind last had in the recording, if any.
const journal_event* last_input_of(journal_kind kind) {
  for (auto it = run.journal.events.rbegin(); it != run.journal.events.rend(); ++it) {
    if (it->kind == kind) return &*it;
  }
  return nullptr;
}

void apply(const journal_event& e) {
  switch (e.kind) {
    case journal_kind::key: keyboard_store(e.a, e.b); break;
    case journal_kind::pointer: mouse_driver_place(e.a, e.b); break;
    case journal_kind::buttons: mouse_driver_press(e.a); break;
    case journal_kind::shift: keyboard_store_shift(e.a); break;
    default: break;
  }
}

// Every input due by `slot`. One that should have come earlier (the program
// looked less often than in the recording) comes now, so a replay always
// gets through its inputs; the digests tell whether it still matches.
void apply_inputs(std::uint64_t slot) {
  const auto& events = run.journal.events;
  while (run.next_input < events.size()) {
    const journal_event& e = events[run.next_input];
    if (!is_input(e.kind)) {
      ++run.next_input;
      continue;
    }
    if (e.slot > slot) break;
    ++run.next_input;
    apply(e);
  }
}

// The next reading, file or digest of the recording, which must be of `kind`.
const journal_event* next_other(journal_kind kind) {
  const auto& events = run.journal.events;
  while (run.next_other < events.size() && is_input(events[run.next_other].kind)) ++run.next_other;
  if (run.next_other == events.size()) {
    diverge(std::string("the program takes ") + kind_name(kind) + " after the end of the recording");
    return nullptr;
  }
  const journal_event& e = events[run.next_other];
  if (e.kind != kind) {
    diverge(std::string("the program takes ") + kind_name(kind) + " where the recording has " + described(e));
    return nullptr;
  }
  ++run.next_other;
  return &e;
}

// Regular files are read whole; anything else under the name only noted.
int look_at_file(const std::string& name, std::string& bytes) {
  struct stat about {};
  if (::stat(name.c_str(), &about) != 0) return file_absent;
  if (!S_ISREG(about.st_mode) || static_cast<std::uint64_t>(about.st_size) > largest_file) return file_other;
  const int read_only = (about.st_mode & 0222) == 0 ? file_read_only : 0;
  int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return file_other;
  char chunk[16384];
  for (;;) {
    ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got <= 0 || bytes.size() + static_cast<std::size_t>(got) > largest_file) break;
    bytes.append(chunk, static_cast<std::size_t>(got));
  }
  ::close(fd);
  return file_regular | read_only;
}

bool write_bytes(const std::string& name, const std::string& bytes) {
  std::FILE* file = std::fopen(name.c_str(), "wb");
  if (file == nullptr) return false;
  const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
  return std::fclose(file) == 0 && written;
}

// The replay's folder gets what the recording found under the name.
void lay_down(const journal_event& e) {
  if ((e.a & file_regular) != 0) {
    if (!write_bytes(e.disk_name, e.bytes)) {
      diverge("cannot make the scratch copy of " + e.disk_name);
      return;
    }
    if ((e.a & file_read_only) != 0) ::chmod(e.disk_name.c_str(), 0444);
    run.expected[e.disk_name] = e.bytes;
  } else if ((e.a & file_other) != 0) {
    ::mkdir(e.disk_name.c_str(), 0755);
  }
}

// "name: reason" as the file services note failures, the reason alone.
std::string reason_of_failure(const std::string& name) {
  const std::string& text = last_file_error();
  if (text.compare(0, name.size() + 2, name + ": ") == 0) return text.substr(name.size() + 2);
  return text;
}

}  // namespace

// ---- journal.h ----

void journal_start_recording(const std::string& game_version,
                             const std::vector<std::pair<std::string, std::string>>& settings) {
  run = journal_run{};
  run.mode = journal_mode::recording;
  journal_header& h = run.journal.header;
  h.game_version = game_version;
  host_start_date(h.year, h.month, h.day);
  h.start_seconds = host_start_seconds_since_midnight();
  h.mouse_installed = host_mouse_installed();
  h.settings = settings;
  std::uint64_t seed = 0;
  if (host_fixed_seed(seed)) h.seed = seed;
}

bool journal_recording() { return recording(); }

const replay_journal& journal_recorded() { return run.journal; }

void journal_start_replay(replay_journal journal) {
  run = journal_run{};
  run.mode = journal_mode::replaying;
  run.journal = std::move(journal);
}

bool journal_replaying() { return replaying(); }

bool journal_inputs_left() {
  if (!replaying()) return false;
  const auto& events = run.journal.events;
  for (std::size_t i = run.next_input; i < events.size(); ++i) {
    if (is_input(events[i].kind)) return true;
  }
  return false;
}

std::string journal_unmet() {
  if (!replaying()) return std::string();
  const auto& events = run.journal.events;
  for (std::size_t i = run.next_other; i < events.size(); ++i) {
    if (!is_input(events[i].kind)) return "the replay ended before " + described(events[i]);
  }
  return std::string();
}

void journal_stop() { run = journal_run{}; }

void journal_set_divergence_handler(void (*handler)(const std::string& message)) {
  divergence_handler = handler != nullptr ? handler : report_and_end;
}

void journal_digest(int set, int round, std::uint64_t hash, std::uint64_t draws) {
  if (recording()) {
    journal_event& e = note(journal_kind::digest);
    e.local = false;
    e.a = set;
    e.b = round;
    e.number = hash;
    e.draws = draws;
    return;
  }
  if (!replaying()) return;
  const journal_event* e = next_other(journal_kind::digest);
  if (e == nullptr) return;
  if (e->a != set || e->b != round) {
    diverge("the program came to the end " + where(set, round).substr(3) + " where the recording has " + described(*e));
  } else if (e->number != hash || e->draws != draws) {
    char detail[128];
    std::snprintf(detail, sizeof detail, ": state digest %016llx after %llu random draws, recorded %016llx after %llu",
                  static_cast<unsigned long long>(hash), static_cast<unsigned long long>(draws),
                  static_cast<unsigned long long>(e->number), static_cast<unsigned long long>(e->draws));
    diverge("diverges " + where(set, round) + detail);
  }
}

void journal_local(bool on) { run.local = on; }

// ---- journal_hooks.h ----

void journal_look_begins() {
  if (run.mode == journal_mode::off) return;
  ++run.looks;
  run.in_look = true;
  if (replaying()) apply_inputs(2 * run.looks);
}

void journal_host_answered() {
  if (replaying()) apply_inputs(2 * run.looks + 1);
}

void journal_look_ends() { run.in_look = false; }

bool journal_takes_key(int character, int scan_code) {
  if (replaying()) return false;
  if (recording()) {
    journal_event& e = note(journal_kind::key);
    e.a = character & 0xFF;
    e.b = scan_code & 0xFF;
  }
  return true;
}

namespace {

// Pointer, buttons and shift: only a change is noted, and of several at one
// slot only the last, since each sets the whole value.
bool takes_value(journal_kind kind, int a, int b) {
  if (replaying()) return false;
  if (!recording()) return true;
  const journal_event* last = last_input_of(kind);
  if (last != nullptr && last->a == a && last->b == b) return true;
  journal_event* here = same_slot_input(kind);
  journal_event& e = here != nullptr ? *here : note(kind);
  e.a = a;
  e.b = b;
  return true;
}

}  // namespace

bool journal_takes_pointer(int x, int y) { return takes_value(journal_kind::pointer, x, y); }
bool journal_takes_buttons(int bits) { return takes_value(journal_kind::buttons, bits, 0); }
bool journal_takes_shift(int value) { return takes_value(journal_kind::shift, value, 0); }

double journal_clock(double live) {
  if (recording()) note(journal_kind::clock).number = bits_of(live);
  if (!replaying()) return live;
  const journal_event* e = next_other(journal_kind::clock);
  return e != nullptr ? double_of(e->number) : live;
}

namespace {

std::string text_reading(journal_kind kind, const std::string& live) {
  if (recording()) note(kind).text = live;
  if (!replaying()) return live;
  const journal_event* e = next_other(kind);
  return e != nullptr ? e->text : live;
}

}  // namespace

std::string journal_date(const std::string& live) { return text_reading(journal_kind::date, live); }
std::string journal_time(const std::string& live) { return text_reading(journal_kind::time, live); }

std::uint64_t journal_seed(std::uint64_t live) {
  if (recording()) {
    note(journal_kind::seed).number = live;
    if (!run.seeded) run.journal.header.seed = live;
    run.seeded = true;
  }
  if (!replaying()) return live;
  const journal_event* e = next_other(journal_kind::seed);
  return e != nullptr ? e->number : live;
}

bool journal_mouse_installed(bool live) { return replaying() ? run.journal.header.mouse_installed : live; }

void journal_file_seen(const std::string& game_name) {
  if (run.mode == journal_mode::off || !run.seen.insert(game_name).second) return;
  if (recording()) {
    journal_event& e = note(journal_kind::file_seen);
    e.local = true;
    e.text = game_name;
    e.disk_name = name_on_disk(game_name);
    e.a = look_at_file(e.disk_name, e.bytes);
    if ((e.a & file_regular) != 0) run.expected[e.disk_name] = e.bytes;
    return;
  }
  const journal_event* e = next_other(journal_kind::file_seen);
  if (e == nullptr) return;
  if (e->text != game_name) {
    diverge("the program looks at the file " + game_name + " where the recording has " + described(*e));
    return;
  }
  lay_down(*e);
}

bool journal_whole_read(const std::string& name, bool ok, std::string& bytes) {
  if (recording()) {
    journal_event& e = note(journal_kind::whole_read);
    e.local = true;
    e.text = name;
    if (!ok) {
      e.a = whole_read_failed;
      e.disk_name = reason_of_failure(name);
    } else if (auto known = run.expected.find(name); known != run.expected.end() && known->second == bytes) {
      e.a = whole_read_same;
    } else {
      e.a = whole_read_new;
      e.bytes = bytes;
      run.expected[name] = bytes;
    }
    return ok;
  }
  if (!replaying()) return ok;
  const journal_event* e = next_other(journal_kind::whole_read);
  if (e == nullptr) return ok;
  switch (e->a) {
    case whole_read_failed: bytes.clear(); return file_failure(name, e->disk_name);
    case whole_read_same: bytes = run.expected[name]; return true;
    default:
      // Another copy of the program had changed it: so it is here too, for
      // whatever the program reads of it later.
      bytes = e->bytes;
      run.expected[name] = bytes;
      write_bytes(name, bytes);
      return true;
  }
}

bool journal_lock_may_try(const std::string& name, std::string& failure) {
  (void)name;
  if (!replaying()) return true;
  const journal_event* e = next_other(journal_kind::lock);
  if (e == nullptr || e->a != 0) return true;
  failure = e->disk_name;
  return false;
}

void journal_lock_outcome(const std::string& name, bool held) {
  if (!recording()) return;
  journal_event& e = note(journal_kind::lock);
  e.local = true;
  e.text = name;
  e.a = held ? 1 : 0;
  if (!held) e.disk_name = reason_of_failure(name);
}

void journal_file_written(const std::string& name, const std::string& bytes) {
  if (run.mode != journal_mode::off) run.expected[name] = bytes;
}
