#include "hosts/online/online_set.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "platform/host.h"
#include "platform/journal.h"
#include "platform/journal_format.h"
#include "platform/journal_wire.h"
#include "platform/machine.h"
#include "platform/pc_scan_codes.h"

namespace online {

namespace {

using clock = peer_stream::clock;
using namespace std::chrono_literals;

// Progress goes out at most this often unless the other may be waiting for it.
constexpr auto batch_pause = 10ms;
// One wait for the network, after which the journal looks again.
constexpr auto one_wait = 250ms;
constexpr auto one_wait_shown = 20ms;

struct online_set {
  std::unique_ptr<peer_stream> stream;
  set_start start;
  live_side side = live_host;
  clock::time_point last_send{};
  std::uint64_t bytes_sent = 0;
  std::uint64_t payloads_sent = 0;
  bool left = false;
  bool other_ended[2] = {false, false};
  std::string shown;  // the status line as last shown
  int mover = -1;     // whose move was last told: 1 this machine, 0 the other
  // The other is gone: this machine plays on alone and ends the set as Esc does.
  bool alone = false;
  bool set_ended = false;
};

online_set set;

live_side side_of(match_role role) {
  return role == match_role::host ? live_host : role == match_role::guest ? live_guest : live_watcher;
}

std::string other_name() {
  const int player = set.side == live_host ? 2 : 1;
  std::string name = set.start.player_name != nullptr ? set.start.player_name(player) : std::string();
  if (name.empty()) name = player == 1 ? "the host" : "the guest";
  return name;
}

void show(const std::string& line) {
  if (line == set.shown) return;
  set.shown = line;
  if (set.start.status) set.start.status(line);
}

void send_payload(const std::string& payload) {
  set.bytes_sent += payload.size();
  ++set.payloads_sent;
  set.stream->send(bytes(payload.begin(), payload.end()));
}

void send_pending() {
  if (set.stream == nullptr || set.left) return;
  live_batch batch;
  if (!journal_live_take(batch)) return;
  const std::vector<std::string> payloads = encode_live_entries(batch);
  if (payloads.empty()) {
    online_set_leave("an entry too large to send");
    host_report_problem("online: an entry too large to send (a settings file of more than 4 KB?)");
    host_exit(1);
  }
  for (const std::string& payload : payloads) send_payload(payload);
  set.last_send = clock::now();
}

// The set ends here as when its player pressed Esc: the program ends.
[[noreturn]] void end_set(const std::string& line, int code) {
  show("");
  host_report_problem(line);
  online_set_leave(line);
  host_exit(code);
}

void take(const std::vector<peer_payload>& arrived) {
  for (const peer_payload& p : arrived) {
    const std::string bytes(p.payload.begin(), p.payload.end());
    live_payload payload;
    std::string problem;
    const live_side from = side_of(p.from);
    if (from == live_watcher || from == set.side) continue;
    if (!decode_live_payload(bytes, payload, problem)) {
      end_set("online: a message from " + other_name() + "'s machine does not read (" + problem + "); the set ends",
              set_diverged_exit_code);
    }
    switch (payload.kind) {
      case live_payload_kind::entries: journal_live_give(from, std::move(payload.batch)); break;
      case live_payload_kind::end: set.other_ended[from] = true; break;
      case live_payload_kind::start: break;  // sent again: the set has it
    }
  }
}

// The divergence of the journal: both machines see it, each keeps its journal.
void diverged(const std::string& message) {
  std::string kept;
  if (!set.start.keep_file.empty()) {
    std::string problem;
    if (write_replay_file(set.start.keep_file, journal_recorded(), problem))
      kept = "; its journal is in " + set.start.keep_file;
  }
  end_set(message + kept, set_diverged_exit_code);
}

void tell_whose_move() {
  const int mover = journal_live_driving() ? 1 : 0;
  if (mover == set.mover || !set.start.whose_move) return;
  set.mover = mover;
  set.start.whose_move(mover == 1 ? "your move" : other_name() + "'s move");
}

// The other player is gone for good: this machine takes the set over, and
// the set ends at the next battle prompt with the Esc its player could
// have pressed there, so each machine keeps what an Esc-ended set leaves.
void carry_on_alone(const std::string& line) {
  show("");
  if (set.start.whose_move) set.start.whose_move("");
  // Not as a problem: the set goes on here, and a window must not stop for a box.
  std::fprintf(stderr, "%s\n", line.c_str());
  online_set_leave(line);
  set.alone = true;
  journal_live_alone();
}

void alone_look() {
  if (set.set_ended || set.start.at_battle_prompt == nullptr || !set.start.at_battle_prompt()) return;
  set.set_ended = keyboard_push(0x1B, pc_scan::escape);
}

int acting_player() { return set.start.acting_player != nullptr ? set.start.acting_player() : -1; }

void outgoing(bool urgent) {
  if (set.left) return;
  if (set.side != live_watcher) tell_whose_move();
  if (!urgent && clock::now() - set.last_send < batch_pause) return;
  send_pending();
  // While driving, what the others sent (digests, an end) is taken too.
  take(set.stream->receive(clock::now()));
}

// While the other is away: the line with the seconds left; false once they are up.
bool show_waiting_for_other() {
  const double seconds = std::chrono::duration<double>(clock::now() - set.stream->absent_since()).count();
  if (seconds > set.start.absent_timeout_seconds) return false;
  show("waiting for " + other_name() + " " + std::to_string(static_cast<int>(set.start.absent_timeout_seconds - seconds)));
  return true;
}

void wait_for_driver() {
  if (set.side != live_watcher) tell_whose_move();
  send_pending();
  // What came may be what the journal waits for: it looks again first, and
  // the set ends only when nothing more comes from a machine that left.
  if (set.start.idle) set.start.idle();
  const std::vector<peer_payload> arrived =
      set.stream->receive(clock::now() + (set.start.idle ? one_wait_shown : one_wait));
  if (!arrived.empty()) {
    take(arrived);
    return;
  }
  const int other = set.side == live_guest ? live_host : live_guest;
  const bool watcher = set.side == live_watcher;
  const bool ended = watcher ? set.other_ended[0] || set.other_ended[1] : set.other_ended[other];
  // A watcher has nobody to play on for: its part ends with the set's.
  const auto gone = [watcher](const std::string& line) {
    if (watcher) end_set(line, 0);
    carry_on_alone(line);
  };
  if (ended) return gone("online: " + other_name() + " left the set; the set ends here");
  const peer_state state = set.stream->other_state();
  if (state == peer_state::gone) return gone("online: " + other_name() + " is gone; the set ends here");
  if (!set.stream->trouble().empty()) end_set("online: " + set.stream->trouble(), 1);
  switch (state) {
    case peer_state::present: show(""); break;
    case peer_state::gone: break;
    case peer_state::absent:
      if (!show_waiting_for_other()) return gone("online: " + other_name() + " did not come back; the set ends here");
      break;
  }
}

std::string setting(const set_settings& settings, const std::string& name) {
  for (const auto& [key, value] : settings) {
    if (key == name) return value;
  }
  return std::string();
}

// The stream sends what the other has not yet got only while it is served:
// until the other has all of this machine's set (it plays the same program
// to its end), ends too, or is gone, and no longer than the set waits for a
// player who is away. On a network that drops and delays, the other may
// hear nothing for many seconds and then catch up: leaving sooner would end
// its set early.
void serve_the_last_of_the_set() {
  const int other = set.side == live_host ? live_guest : live_host;
  const auto until = clock::now() + std::chrono::duration_cast<clock::duration>(
                                        std::chrono::duration<double>(set.start.absent_timeout_seconds));
  while (!set.other_ended[other] && !set.stream->other_has_everything() && set.stream->trouble().empty() &&
         clock::now() < until) {
    const peer_state state = set.stream->other_state();
    if (state == peer_state::gone || (state == peer_state::absent && !show_waiting_for_other())) break;
    if (state == peer_state::present) show("");
    if (set.start.idle) set.start.idle();
    for (const peer_payload& p : set.stream->receive(clock::now() + (set.start.idle ? one_wait_shown : 100ms))) {
      live_payload payload;
      std::string problem;
      if (side_of(p.from) == other &&
          decode_live_payload(std::string(p.payload.begin(), p.payload.end()), payload, problem) &&
          payload.kind == live_payload_kind::end)
        set.other_ended[other] = true;
    }
  }
  show("");
}

// At exit the host may be taken down already: nothing of it is called then.
void leave_at_exit() {
  set.start.idle = nullptr;
  set.start.status = nullptr;
  set.start.whose_move = nullptr;
  online_set_leave("the program ended");
}

}  // namespace

set_settings combined_settings(const set_settings& host, const set_settings& guest) {
  const bool host_computer = !setting(host, "computer").empty();
  const bool guest_computer = !setting(guest, "computer").empty();
  const std::string sides = host_computer && guest_computer ? "both" : host_computer ? "1" : guest_computer ? "2" : "";
  // One level for the computer: the host's when it plays the host's side.
  const std::string level = host_computer ? setting(host, "level") : guest_computer ? setting(guest, "level") : "";
  return {{"computer", sides}, {"level", level}};
}

bool start_online_set(std::unique_ptr<peer_stream> stream, const set_start& start, set_settings& settings,
                      std::string& failure) {
  set = online_set{};
  set.stream = std::move(stream);
  set.start = start;
  set.side = side_of(set.stream->role());
  const set_settings own = {{"computer", start.computer ? (set.side == live_host ? "1" : "2") : ""},
                            {"level", start.computer ? start.level : ""}};
  journal_header mine = journal_this_machine(start.game_version, own);
  if (set.side != live_watcher) send_payload(encode_live_start(mine));

  // The others' start payloads; what comes after them waits for the journal.
  journal_header headers[2];
  bool have[2] = {false, false};
  const bool need[2] = {set.side != live_host, set.side != live_guest};
  if (set.side == live_host) headers[live_host] = mine, have[live_host] = true;
  if (set.side == live_guest) headers[live_guest] = mine, have[live_guest] = true;
  std::vector<peer_payload> later;
  const auto give_up = clock::now() + std::chrono::duration_cast<clock::duration>(
                                          std::chrono::duration<double>(start.absent_timeout_seconds));
  while (!(have[0] && have[1])) {
    if (!set.stream->trouble().empty()) {
      failure = set.stream->trouble();
      return false;
    }
    if (set.stream->other_state() == peer_state::gone || clock::now() > give_up) {
      failure = "the other machine did not start the set";
      return false;
    }
    for (peer_payload& p : set.stream->receive(clock::now() + one_wait)) {
      const live_side from = side_of(p.from);
      live_payload payload;
      std::string problem;
      const std::string bytes(p.payload.begin(), p.payload.end());
      if (from > live_guest || !need[from]) continue;
      if (have[from]) {
        later.push_back(std::move(p));
        continue;
      }
      if (!decode_live_payload(bytes, payload, problem) || payload.kind != live_payload_kind::start) {
        failure = "the other machine's start does not read" + (problem.empty() ? std::string() : ": " + problem);
        return false;
      }
      headers[from] = payload.header;
      have[from] = true;
    }
  }
  for (int s = 0; s < 2; ++s) {
    if (headers[s].game_version != start.game_version) {
      failure = "the other machine runs Cannonix " + headers[s].game_version + ", this one " + start.game_version;
      return false;
    }
  }
  settings = combined_settings(headers[live_host].settings, headers[live_guest].settings);
  journal_header header = headers[live_host];
  header.settings = settings;

  journal_live_link link;
  link.acting_player = acting_player;
  link.outgoing = outgoing;
  link.wait = wait_for_driver;
  link.alone_look = alone_look;
  journal_start_live(set.side, header, link);
  for (const std::string& name : start.shared_files) journal_live_share_file(name);
  journal_set_divergence_handler(diverged);
  take(later);
  std::atexit(leave_at_exit);
  return true;
}

void online_set_flush() {
  if (set.stream == nullptr || set.left) return;
  send_pending();
  take(set.stream->receive(clock::now()));
}

void online_set_leave(const std::string& reason) {
  if (set.stream == nullptr || set.left) return;
  if (set.side != live_watcher) {
    send_pending();
    send_payload(encode_live_end(reason));
  }
  set.left = true;
  if (set.side != live_watcher) serve_the_last_of_the_set();
  // Nobody's move once this machine has left (a page shows its picture on).
  if (set.start.whose_move) set.start.whose_move("");
  set.stream->leave();
}

std::string online_set_digest_lines() {
  std::string lines;
  for (const journal_event& e : journal_recorded().events) {
    if (e.kind != journal_kind::digest) continue;
    char line[96];
    std::snprintf(line, sizeof line, "digest %d %d %016llx %llu\n", e.a, e.b, static_cast<unsigned long long>(e.number),
                  static_cast<unsigned long long>(e.draws));
    lines += line;
  }
  return lines;
}

std::uint64_t online_set_bytes_sent() { return set.bytes_sent; }

std::uint64_t online_set_payloads_sent() { return set.payloads_sent; }

}  // namespace online
