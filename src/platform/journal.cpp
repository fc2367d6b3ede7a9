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
#include <deque>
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

enum class journal_mode { off, recording, replaying, live };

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

// What one machine of a live set has sent so far and this one has not taken yet.
struct live_stream {
  std::deque<journal_event> inputs;
  std::deque<journal_event> others;  // readings and shared files, in order
  std::deque<journal_event> digests;
  std::uint64_t through = 0;
  double elapsed = 0;
};

struct live_run {
  live_side side = live_host;
  journal_live_link link;
  int driver = live_host;
  // Looks outside local stretches, and the stretches' ends: the slots on the wire.
  std::uint64_t shared_looks = 0;
  live_stream streams[2];
  live_batch out;
  bool out_changed = false;
  // Input went out since the last progress: the other machine waits for
  // the progress that lets it take that input, so it goes at once.
  bool input_shared = false;
  std::vector<journal_event> own_digests;
  std::size_t compared[2] = {0, 0};
  // The set's clock while this machine drives: base + (host_now() - since).
  double base = 0;
  double since = 0;
  std::set<std::string> shared_files;
  // The other machine is gone: this one drives on its own, noting as a recording does.
  bool alone = false;
};

live_run set_run;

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
  const bool was_live = run.mode == journal_mode::live;
  run.mode = journal_mode::off;
  divergence_handler((was_live ? "online: " : "replay: ") + message);
}

bool recording() { return run.mode == journal_mode::recording; }
bool replaying() { return run.mode == journal_mode::replaying; }
bool living() { return run.mode == journal_mode::live; }
// In a live set outside a local stretch, where the machines take turns.
bool shared_now() { return living() && !run.local && !set_run.alone; }
bool driving() { return shared_now() && set_run.driver == set_run.side; }
bool following() { return shared_now() && set_run.driver != set_run.side; }
// What a live machine notes for itself: everything, as a recording does.
bool noting() { return recording() || living(); }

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

// ---- the live set's helpers ----

namespace {

const char* side_name(int side) { return side == live_host ? "the host's machine" : "the guest's machine"; }

std::uint64_t shared_slot_now() { return run.in_look ? 2 * set_run.shared_looks + 1 : 2 * set_run.shared_looks + 2; }

double set_elapsed() { return set_run.base + (host_now() - set_run.since); }

void tell_link(bool urgent) {
  if (set_run.link.outgoing != nullptr) set_run.link.outgoing(urgent);
}

// The driver's input is final through `slot`.
void final_through(std::uint64_t slot) {
  if (set_run.out.through == slot) return;
  set_run.out.through = slot;
  set_run.out.elapsed = set_elapsed();
  set_run.out_changed = true;
}

// Progress at a look's start or end: sent at once after input, else when the link sees fit.
void progress(std::uint64_t slot) {
  final_through(slot);
  tell_link(set_run.input_shared);
  set_run.input_shared = false;
}

// A copy of an entry this machine noted goes out, at its slot on the wire.
// Of several values of one kind at one slot only the last counts, as in
// the machine's own journal.
void share(const journal_event& e) {
  journal_event copy = e;
  copy.local = false;
  copy.slot = shared_slot_now();
  auto& events = set_run.out.events;
  const bool value =
      copy.kind == journal_kind::pointer || copy.kind == journal_kind::buttons || copy.kind == journal_kind::shift;
  if (is_input(copy.kind)) set_run.input_shared = true;
  if (value && !events.empty() && events.back().kind == copy.kind && events.back().slot == copy.slot) {
    events.back() = std::move(copy);
  } else {
    events.push_back(std::move(copy));
  }
  set_run.out_changed = true;
}

// Waits until `side`'s input is final through `slot`.
void wait_through(int side, std::uint64_t slot) {
  while (living() && !set_run.alone && set_run.streams[side].through < slot && set_run.link.wait != nullptr)
    set_run.link.wait();
}

// The driver's inputs due by `slot` go in; this machine's journal has them
// at `own_slot`, where a replay of it puts them in again.
void follow_inputs_of(int d, std::uint64_t slot, std::uint64_t own_slot) {
  wait_through(d, slot);
  auto& inputs = set_run.streams[d].inputs;
  // Once alone, what the other sent past its last progress was never final.
  while (living() && !set_run.alone && !inputs.empty() && inputs.front().slot <= slot) {
    journal_event e = std::move(inputs.front());
    inputs.pop_front();
    apply(e);
    e.slot = own_slot;
    run.journal.events.push_back(std::move(e));
  }
}

void follow_inputs(std::uint64_t slot, std::uint64_t own_slot) { follow_inputs_of(set_run.driver, slot, own_slot); }

// The driver's next reading or shared file, which must be of `kind`.
const journal_event* next_from_driver(journal_kind kind) {
  auto& others = set_run.streams[set_run.driver].others;
  while (living() && !set_run.alone && others.empty() && set_run.link.wait != nullptr) set_run.link.wait();
  if (!living() || set_run.alone || others.empty()) return nullptr;
  static journal_event taken;
  taken = std::move(others.front());
  others.pop_front();
  if (taken.kind != kind) {
    diverge(std::string("the program takes ") + kind_name(kind) + " where " + side_name(set_run.driver) + " took " +
            described(taken));
    return nullptr;
  }
  return &taken;
}

// A reading taken from the driver is noted here as this machine took it.
void note_taken(const journal_event& taken) {
  journal_event& e = note(taken.kind);
  e.a = taken.a;
  e.b = taken.b;
  e.number = taken.number;
  e.text = taken.text;
}

// This machine's digests against another's, as far as both have come.
void compare_digests(int side) {
  auto& theirs = set_run.streams[side].digests;
  while (living() && !theirs.empty() && set_run.compared[side] < set_run.own_digests.size()) {
    const journal_event& mine = set_run.own_digests[set_run.compared[side]++];
    const journal_event other = theirs.front();
    theirs.pop_front();
    if (mine.a == other.a && mine.b == other.b && mine.number == other.number && mine.draws == other.draws) continue;
    char detail[160];
    std::snprintf(detail, sizeof detail, ": state digest %016llx after %llu random draws here, %016llx after %llu on ",
                  static_cast<unsigned long long>(mine.number), static_cast<unsigned long long>(mine.draws),
                  static_cast<unsigned long long>(other.number), static_cast<unsigned long long>(other.draws));
    diverge("the machines disagree " + where(mine.a, mine.b) + detail + side_name(side));
  }
}

void compare_all_digests() {
  for (int side = live_host; side <= live_guest; ++side) {
    if (side != set_run.side) compare_digests(side);
  }
}

// At every look outside a local stretch: who drives now, and a change of
// driver. The one who drove has its last word sent; the one who takes
// over waits for it and goes on with the set's clock from there.
void shared_look_begins() {
  ++set_run.shared_looks;
  const std::uint64_t before = 2 * set_run.shared_looks;
  int d = set_run.driver;
  const int player = set_run.link.acting_player != nullptr ? set_run.link.acting_player() : -1;
  if (player == 1 || player == 0) d = live_host;
  if (player == 2) d = live_guest;
  if (d != set_run.driver) {
    const int previous = set_run.driver;
    if (set_run.side == previous) {
      final_through(before);
      tell_link(true);
    } else {
      // The one taking over, and a watcher, take the last of it.
      follow_inputs_of(previous, before, 2 * run.looks);
    }
    set_run.driver = d;
    if (set_run.side == d) {
      set_run.base = set_run.streams[previous].elapsed;
      set_run.since = host_now();
      final_through(before);
      tell_link(true);
      return;
    }
  }
  if (set_run.side == set_run.driver) {
    progress(before);
  } else {
    follow_inputs(before, 2 * run.looks);
  }
}

}  // namespace

// ---- journal.h ----

void journal_start_recording(const std::string& game_version,
                             const std::vector<std::pair<std::string, std::string>>& settings) {
  run = journal_run{};
  run.mode = journal_mode::recording;
  run.journal.header = journal_this_machine(game_version, settings);
}

journal_header journal_this_machine(const std::string& game_version,
                                    const std::vector<std::pair<std::string, std::string>>& settings) {
  journal_header h;
  h.game_version = game_version;
  host_start_date(h.year, h.month, h.day);
  h.start_seconds = host_start_seconds_since_midnight();
  h.mouse_installed = host_mouse_installed();
  h.settings = settings;
  std::uint64_t seed = 0;
  if (host_fixed_seed(seed)) h.seed = seed;
  return h;
}

void journal_start_live(live_side side, const journal_header& header, const journal_live_link& link) {
  run = journal_run{};
  run.mode = journal_mode::live;
  run.journal.header = header;
  set_run = live_run{};
  set_run.side = side;
  set_run.link = link;
}

bool journal_live() { return living(); }

bool journal_live_driving() { return driving(); }

bool journal_live_following() { return following(); }

void journal_live_alone() {
  if (!living() || set_run.alone) return;
  if (set_run.driver != set_run.side) {
    // The set's clock goes on from where the other left it.
    set_run.base = set_run.streams[set_run.driver].elapsed;
    set_run.since = host_now();
    set_run.driver = set_run.side;
  }
  set_run.alone = true;
  set_run.out = live_batch{};
  set_run.out_changed = false;
}

void journal_live_share_file(const std::string& game_name) { set_run.shared_files.insert(game_name); }

bool journal_live_take(live_batch& batch) {
  if (!set_run.out_changed) return false;
  batch = set_run.out;
  set_run.out.events.clear();
  set_run.out_changed = false;
  return true;
}

void journal_live_give(live_side from, live_batch batch) {
  if (!living() || from == set_run.side || from > live_guest) return;
  live_stream& stream = set_run.streams[from];
  for (journal_event& e : batch.events) {
    if (e.local) continue;
    if (is_input(e.kind)) {
      stream.inputs.push_back(std::move(e));
    } else if (e.kind == journal_kind::digest) {
      stream.digests.push_back(std::move(e));
    } else {
      stream.others.push_back(std::move(e));
    }
  }
  // Only a batch's last payload says how far it is final (0: a part before it).
  if (batch.through != 0) {
    stream.through = std::max(stream.through, batch.through);
    stream.elapsed = batch.elapsed;
  }
  compare_all_digests();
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
  if (noting()) {
    journal_event& e = note(journal_kind::digest);
    e.local = false;
    e.a = set;
    e.b = round;
    e.number = hash;
    e.draws = draws;
    if (living() && !set_run.alone) {
      // Every machine sends its own, whoever drives, and each compares.
      set_run.own_digests.push_back(e);
      share(e);
      tell_link(true);
      compare_all_digests();
    }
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

void journal_local(bool on) {
  // A machine without records has no such stretch at all, so the stretches
  // count for nothing on the wire. The driver's player may stay in one for a
  // while: what came before it goes out now.
  if (on && driving()) tell_link(true);
  run.local = on;
}

// ---- journal_hooks.h ----

void journal_look_begins() {
  if (run.mode == journal_mode::off) return;
  // Before the look: what the host puts in now is taken at it, as a key typed during a delay.
  if (living() && set_run.alone && set_run.link.alone_look != nullptr) set_run.link.alone_look();
  ++run.looks;
  run.in_look = true;
  if (replaying()) apply_inputs(2 * run.looks);
  if (shared_now()) shared_look_begins();
}

void journal_host_answered() {
  if (replaying()) apply_inputs(2 * run.looks + 1);
  if (following()) follow_inputs(2 * set_run.shared_looks + 1, 2 * run.looks + 1);
}

void journal_look_ends() {
  if (driving()) progress(2 * set_run.shared_looks + 1);
  run.in_look = false;
}

bool journal_takes_key(int character, int scan_code) {
  // Keys typed on the machine that does not drive count for nothing.
  if (replaying() || following()) return false;
  if (noting()) {
    journal_event& e = note(journal_kind::key);
    e.a = character & 0xFF;
    e.b = scan_code & 0xFF;
    // Out with the progress that lets the other machine take it (the look's end, or the next look).
    if (driving()) share(e);
  }
  return true;
}

namespace {

// Pointer, buttons and shift: only a change is noted, and of several at one
// slot only the last, since each sets the whole value.
bool takes_value(journal_kind kind, int a, int b) {
  if (replaying() || following()) return false;
  if (!noting()) return true;
  const journal_event* last = last_input_of(kind);
  if (last != nullptr && last->a == a && last->b == b) return true;
  journal_event* here = same_slot_input(kind);
  journal_event& e = here != nullptr ? *here : note(kind);
  e.a = a;
  e.b = b;
  if (driving()) share(e);
  return true;
}

}  // namespace

bool journal_takes_pointer(int x, int y) { return takes_value(journal_kind::pointer, x, y); }
bool journal_takes_buttons(int bits) { return takes_value(journal_kind::buttons, bits, 0); }
bool journal_takes_shift(int value) { return takes_value(journal_kind::shift, value, 0); }

double journal_clock(double live) {
  if (following()) {
    const journal_event* taken = next_from_driver(journal_kind::clock);
    if (taken != nullptr) {
      note_taken(*taken);
      return double_of(taken->number);
    }
    if (!set_run.alone) return live;
  }
  if (noting()) {
    journal_event& e = note(journal_kind::clock);
    e.number = bits_of(live);
    if (driving()) share(e);
  }
  if (!replaying()) return live;
  const journal_event* e = next_other(journal_kind::clock);
  return e != nullptr ? double_of(e->number) : live;
}

namespace {

std::string text_reading(journal_kind kind, const std::string& live) {
  if (following()) {
    const journal_event* taken = next_from_driver(kind);
    if (taken != nullptr) {
      note_taken(*taken);
      return taken->text;
    }
    if (!set_run.alone) return live;
  }
  if (noting()) {
    journal_event& e = note(kind);
    e.text = live;
    if (driving()) share(e);
  }
  if (!replaying()) return live;
  const journal_event* e = next_other(kind);
  return e != nullptr ? e->text : live;
}

}  // namespace

std::string journal_date(const std::string& live) { return text_reading(journal_kind::date, live); }
std::string journal_time(const std::string& live) { return text_reading(journal_kind::time, live); }

std::uint64_t journal_seed(std::uint64_t live) {
  if (following()) {
    const journal_event* taken = next_from_driver(journal_kind::seed);
    if (taken != nullptr) {
      note_taken(*taken);
      if (!run.seeded) run.journal.header.seed = taken->number;
      run.seeded = true;
      return taken->number;
    }
    if (!set_run.alone) return live;
  }
  if (noting()) {
    journal_event& e = note(journal_kind::seed);
    e.number = live;
    if (driving()) share(e);
    if (!run.seeded) run.journal.header.seed = live;
    run.seeded = true;
  }
  if (!replaying()) return live;
  const journal_event* e = next_other(journal_kind::seed);
  return e != nullptr ? e->number : live;
}

bool journal_mouse_installed(bool live) { return replaying() || living() ? run.journal.header.mouse_installed : live; }

double journal_start_seconds(double live) { return living() ? run.journal.header.start_seconds : live; }

void journal_start_date(int& year, int& month, int& day) {
  if (!living()) return host_start_date(year, month, day);
  year = run.journal.header.year;
  month = run.journal.header.month;
  day = run.journal.header.day;
}

double journal_elapsed(double now) {
  return driving() || (living() && set_run.alone) ? set_run.base + (now - set_run.since) : now;
}

void journal_file_seen(const std::string& game_name) {
  if (run.mode == journal_mode::off || !run.seen.insert(game_name).second) return;
  const bool shared_file = shared_now() && set_run.shared_files.count(game_name) != 0;
  // The driver's file, put here where the program looks for it.
  const bool followed = shared_file && following();
  const journal_event* taken = followed ? next_from_driver(journal_kind::file_seen) : nullptr;
  // Unless the other machine went and this one looks at its own.
  if (followed && taken == nullptr && !set_run.alone) return;
  if (taken != nullptr) {
    if (taken->text != game_name) {
      diverge("the program looks at the file " + game_name + " where " + side_name(set_run.driver) + " has " +
              described(*taken));
      return;
    }
    journal_event e = *taken;
    e.local = true;
    e.slot = slot_now();
    e.disk_name = name_on_disk(game_name);
    e.a &= ~file_read_only;
    if ((e.a & file_regular) != 0 && !write_bytes(e.disk_name, e.bytes)) {
      diverge("cannot put the host's " + game_name + " in the place of " + e.disk_name);
      return;
    }
    if ((e.a & file_regular) == 0) ::unlink(e.disk_name.c_str());
    if ((e.a & file_regular) != 0) run.expected[e.disk_name] = e.bytes;
    run.journal.events.push_back(std::move(e));
    return;
  }
  if (noting()) {
    journal_event& e = note(journal_kind::file_seen);
    e.local = true;
    e.text = game_name;
    e.disk_name = name_on_disk(game_name);
    e.a = look_at_file(e.disk_name, e.bytes);
    if ((e.a & file_regular) != 0) run.expected[e.disk_name] = e.bytes;
    if (shared_file && driving()) {
      share(e);
      tell_link(true);
    }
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
  if (noting()) {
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
  if (!noting()) return;
  journal_event& e = note(journal_kind::lock);
  e.local = true;
  e.text = name;
  e.a = held ? 1 : 0;
  if (!held) e.disk_name = reason_of_failure(name);
}

void journal_file_written(const std::string& name, const std::string& bytes) {
  if (run.mode != journal_mode::off) run.expected[name] = bytes;
}
