// The journal of a run: every input the machine takes from outside (keys
// entering the type-ahead buffer, the mouse driver's pointer and buttons)
// and every reading of the outside world that decides what happens (the
// clock, the date, the seed, the game's files as read), each at the point
// where the program took it, plus the state digests the game leaves at the
// end of its rounds and sets. A machine replaying a journal takes the same
// inputs at the same points, so it shows the same screens, plays the same
// tones and writes the same files whatever the pace of the replay.
//
// The point of an input is counted in the program's looks at its input
// devices (each call of the keyboard's and the mouse driver's services), not
// in time: a key that came during a delay is put into the buffer just before
// the look that follows that delay, one that came while the program asked
// for input just after the host's answer within that look.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

// A double's bits and back (the clock as read, the start time), without
// std::bit_cast, which not every library has.
inline std::uint64_t bits_of(double value) {
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return bits;
}
inline double double_of(std::uint64_t bits) {
  double value = 0;
  std::memcpy(&value, &bits, sizeof value);
  return value;
}

enum class journal_kind : std::uint8_t {
  // Inputs, put into the machine at their slot.
  key = 1,      // a: character, b: scan code
  pointer = 2,  // a, b: the driver's x and y as the host set them
  buttons = 3,  // a: button bits
  shift = 4,    // a: the shift and lock byte
  // Readings, answered in order.
  clock = 5,  // number: the bits of clock_seconds()
  date = 6,   // text
  time = 7,   // text
  seed = 8,   // number: the seed the random source was started from
  // Files, as read.
  file_seen = 9,    // text: the game's name, disk_name, a: file_state, bytes
  whole_read = 10,  // text: the file's name, a: read_outcome, bytes or the failure in disk_name
  lock = 11,        // text: the file's name, a: 1 held, 0 refused with the failure in disk_name
  // Checks.
  digest = 12,  // a: set, b: round (0: the set's end), number: the hash, draws: random draws
};

// What the file under a name was at the program's first look at it.
enum file_state : int { file_absent = 0, file_regular = 1, file_other = 2, file_read_only = 4 };
// How a whole read under the lock came out.
enum read_outcome : int { whole_read_failed = 0, whole_read_same = 1, whole_read_new = 2 };

struct journal_event {
  journal_kind kind = journal_kind::key;
  // Each machine's own (its history and the steps that depend on it): two
  // machines with different files can share one set without these.
  bool local = false;
  std::uint64_t slot = 0;
  int a = 0, b = 0;
  std::uint64_t number = 0;
  std::uint64_t draws = 0;
  std::string text;
  std::string disk_name;
  std::string bytes;
  bool operator==(const journal_event&) const = default;
};

struct journal_header {
  std::string game_version;
  std::uint64_t seed = 0;  // the first seed the random source was started from
  int year = 2000, month = 1, day = 1;
  double start_seconds = 0;  // the time of day at the start
  bool mouse_installed = true;
  // The host's settings in force (the computer's sides and level ...), by name.
  std::vector<std::pair<std::string, std::string>> settings;
  bool operator==(const journal_header&) const = default;
};

struct replay_journal {
  journal_header header;
  std::vector<journal_event> events;
  bool operator==(const replay_journal&) const = default;
};

// ---- For the hosts ----

// Starts a journal of this run: the start clock, date and the mouse are
// taken from the host now. The settings are the host's, kept as given.
void journal_start_recording(const std::string& game_version,
                             const std::vector<std::pair<std::string, std::string>>& settings);
bool journal_recording();
// What was recorded so far (the header's seed filled in once the program seeded).
const replay_journal& journal_recorded();

// Plays the journal back: from now on the host's own input is ignored and the
// journal's comes in at its points. The start clock and date, the mouse and
// the seed are the journal's.
void journal_start_replay(replay_journal journal);
bool journal_replaying();
// Whether inputs of the journal are still to come.
bool journal_inputs_left();
// At the end of a replay: what the recording has that the replay never
// reached (a digest, a reading), or "" when all of it was met.
std::string journal_unmet();
// Back to live input, no journal.
void journal_stop();

// A replay that no longer matches its recording calls this with a message
// naming where (the default reports it and ends the program with code 5).
inline constexpr int journal_divergence_exit_code = 5;
void journal_set_divergence_handler(void (*handler)(const std::string& message));

// ---- Live: a set two machines write together ----
//
// Both machines run the same program. At every moment one of them drives:
// its own input and its readings of the clock go in, are noted and handed
// out to be sent; the other follows, taking the driver's entries at their
// points as a replay does and waiting for them when they have not come yet.
// Who drives is asked at every look, and both machines answer alike from the
// game's state, so they change over at the same look. Slots on the wire
// count only the looks outside local stretches (each machine's own history
// and scoresheet run live on each and are never sent), and a local stretch's
// start and end count as a look each. Each machine's own journal
// (journal_recorded) is that of an ordinary recording of its run, so it
// replays as a file.

enum live_side : int { live_host = 0, live_guest = 1, live_watcher = 2 };

// What one machine sends: its entries since the last batch (slots on the
// wire), how far its input is final, and its share of the clock there.
struct live_batch {
  std::vector<journal_event> events;
  std::uint64_t through = 0;  // no more input from this machine at slots up to this
  double elapsed = 0;         // the set's clock (seconds since its start) as this machine last drove it
  bool operator==(const live_batch&) const = default;
};

struct journal_live_link {
  // Whose move it is: 1 or 2 (a player's turn, their name, the computer
  // playing their side), 0 (the set as a whole: the host's machine), -1
  // (busy: whoever drove goes on).
  int (*acting_player)() = nullptr;
  // Entries or progress are waiting for journal_live_take; urgent when the
  // other machine may be waiting for them (a change of driver, a digest).
  void (*outgoing)(bool urgent) = nullptr;
  // This machine follows and needs more from the driver: one wait for the
  // network (through the host's wait), after which the journal looks again.
  void (*wait)() = nullptr;
  // Once this machine plays on alone: called before each look.
  void (*alone_look)() = nullptr;
};

// This machine's header (its clock, date, mouse and seed, as a recording's).
journal_header journal_this_machine(const std::string& game_version,
                                    const std::vector<std::pair<std::string, std::string>>& settings);
// Starts the live set from the program's start: `header` is the host's (its
// clock, date, seed and mouse rule the set); the host's machine drives first.
void journal_start_live(live_side side, const journal_header& header, const journal_live_link& link);
bool journal_live();
bool journal_live_driving();
// This machine plays the other's input now (outside a local stretch, the
// other still there): its own keys count for nothing.
bool journal_live_following();
// The other machine is gone for good: this one drives from here on and
// nothing more goes out or is waited for (what the other sent past its last
// progress is dropped). Its journal goes on as a recording's.
void journal_live_alone();
// Files every machine takes from the driver (the host's settings), by the game's name.
void journal_live_share_file(const std::string& game_name);
// What to send since the last call; false when there is nothing new.
bool journal_live_take(live_batch& batch);
// What a machine sent, in order.
void journal_live_give(live_side from, live_batch batch);

// ---- For the game ----

// The digest of the shared state at the end of a round (round 1..) or of the
// set (round 0): recorded, or checked against the recording.
void journal_digest(int set, int round, std::uint64_t hash, std::uint64_t draws);
// Between true and false the inputs depend on this machine's own files.
void journal_local(bool on);
