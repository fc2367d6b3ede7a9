// Whole sets between two machines: cannonix-headless --host and --join (and
// --watch) through a mosquitto of the test's own on 127.0.0.1. Each machine
// plays the whole set's script, as one keyboard would; only the keys of the
// machine whose player is to act count; a machine with records of its own
// answers its own scoresheet question. Skipped where mosquitto is missing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/game_state.h"
#include "core/game_waits.h"
#include "flow/host_view.h"
#include "hosts/headless/headless.h"
#include "hosts/online/match_session.h"
#include "hosts/online/online_set.h"
#include "local_broker.h"
#include "platform/journal_format.h"
#include "platform/journal_wire.h"
#include "support/scratch_directory.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void write_lines(const fs::path& path, const std::vector<std::string>& lines) {
  std::ofstream out(path);
  for (const std::string& line : lines) out << line << '\n';
}

// Two people, seed 3: Alice lowers her gun into the ground every round and
// says yes to another round, Bob only types his name; then no rankings and
// no other set. Player 2 moves first, so both machines act in every round.
std::vector<std::string> whole_set() {
  std::vector<std::string> lines = {"key Space", "key Enter", "type Alice", "key Enter", "type Bob", "key Enter"};
  for (int round = 1; round <= 10; ++round) {
    lines.insert(lines.end(), 65, "key Left");
    lines.push_back("key Down");
    lines.insert(lines.end(), 200, "key Left");
    lines.push_back("key Enter");
    if (round < 10) lines.push_back("key y");
  }
  lines.insert(lines.end(), {"key n", "key n", "state state.txt"});
  return lines;
}

// The same set with every answer that is the host's to give turned into one
// that would change the set: Esc on the title, the menu and the first name
// (eight looks for input), no to another round, yes at the end.
std::vector<std::string> with_the_hosts_answers_changed(std::vector<std::string> lines) {
  lines.erase(lines.begin(), lines.begin() + 4);
  lines.insert(lines.begin(), 8, "key Esc");
  for (std::string& line : lines) {
    if (line == "key y") {
      line = "key n";
    } else if (line == "key n") {
      line = "key y";
    }
  }
  return lines;
}

class machine {
 public:
  // `history`: the Cannonix.Dat the machine has before the set ("" none).
  machine(const fs::path& folder, std::vector<std::string> arguments, const std::string& history = "")
      : folder_(folder) {
    fs::create_directories(folder / "game");
    if (!history.empty()) std::ofstream(folder / "game" / "Cannonix.Dat", std::ios::binary) << history;
    std::vector<std::string> all = {CANNONIX_HEADLESS, "--dir", (folder / "game").string(), "--record",
                                    (folder / "set.cxr").string()};
    all.insert(all.end(), arguments.begin(), arguments.end());
    all.push_back((folder / "script").string());
    std::vector<char*> argv;
    for (std::string& argument : all) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, (folder / "out").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&files, 2, (folder / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (posix_spawn(&pid_, CANNONIX_HEADLESS, &files, nullptr, argv.data(), environ) != 0) pid_ = 0;
    posix_spawn_file_actions_destroy(&files);
  }
  ~machine() {
    if (pid_ > 0 && code_ == -1) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
  }

  // The value of the first standard output line that starts with `label`, within 20 s.
  std::string line_after(const std::string& label) {
    for (int i = 0; i < 400; ++i) {
      std::istringstream out(read_file(folder_ / "out"));
      for (std::string line; std::getline(out, line);) {
        if (line.rfind(label, 0) == 0) return line.substr(label.size());
      }
      std::this_thread::sleep_for(50ms);
    }
    return std::string();
  }

  // The exit code, within 120 s (-1: it did not end and was killed).
  int finish() {
    for (int i = 0; i < 2400 && code_ == -1; ++i) {
      int status = 0;
      if (waitpid(pid_, &status, WNOHANG) == pid_) {
        code_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        break;
      }
      std::this_thread::sleep_for(50ms);
    }
    return code_;
  }

  std::string errors() const { return read_file(folder_ / "err"); }
  std::string history() const { return read_file(folder_ / "game" / "Cannonix.Dat"); }
  std::string state() const { return read_file(folder_ / "game" / "state.txt"); }
  // Where in its own looks each machine noted them differs with its local stretches.
  std::vector<journal_event> digests() const {
    replay_journal journal;
    std::string message;
    std::vector<journal_event> found;
    if (!read_replay_file((folder_ / "set.cxr").string(), journal, message)) return found;
    for (journal_event e : journal.events) {
      e.slot = 0;
      if (e.kind == journal_kind::digest) found.push_back(e);
    }
    return found;
  }

 private:
  fs::path folder_;
  pid_t pid_ = 0;
  int code_ = -1;
};

class online_set_test : public testing::Test {
 protected:
  void SetUp() override {
    if (!online::testing::have_mosquitto()) GTEST_SKIP() << "no mosquitto";
    ASSERT_TRUE(broker_.start());
  }
  fs::path folder(const std::string& name) { return scratch_.path() / name; }
  std::string broker_url() const { return broker_.url(); }

  scratch_directory scratch_;
  online::testing::broker broker_;
};

struct set_case {
  const char* what;
  std::vector<std::string> host, guest, one_keyboard;  // the machines' own options
  bool host_answers_changed_on_the_guest;
  // The guest's history has records (those of a set at one keyboard): its
  // names screen asks, on that machine alone, whether to see them (no).
  bool guest_has_records = false;
};

TEST_F(online_set_test, two_machines_and_a_watcher_play_the_set_one_keyboard_would) {
  const set_case cases[] = {
      {"two people", {}, {}, {}, true},
      {"the computer on the host's side",
       {"--computer", "1", "--level", "fair"},
       {},
       {"--computer", "1", "--level", "fair"},
       false},
      {"the computer on the guest's side",
       {},
       {"--computer", "2", "--level", "sharp"},
       {"--computer", "2", "--level", "sharp"},
       false},
      {"records on the guest's machine only", {}, {}, {}, false, true},
  };
  for (const set_case& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path base = folder(c.what);
    for (const char* name : {"alone", "host", "guest", "watcher"}) fs::create_directories(base / name);
    const std::vector<std::string> script = whole_set();
    for (const char* name : {"alone", "host", "watcher"}) write_lines(base / name / "script", script);
    std::vector<std::string> guest_script =
        c.host_answers_changed_on_the_guest ? with_the_hosts_answers_changed(script) : script;
    if (c.guest_has_records) guest_script.insert(guest_script.begin() + 6, "key n");
    write_lines(base / "guest" / "script", guest_script);

    std::vector<std::string> alone = {"--seed", "3"};
    alone.insert(alone.end(), c.one_keyboard.begin(), c.one_keyboard.end());
    machine one_keyboard(base / "alone", alone);
    ASSERT_EQ(one_keyboard.finish(), 0) << one_keyboard.errors();
    // What the guest's history must become: the same set at one keyboard, from the same records.
    std::string guest_records, guest_history = one_keyboard.history(), guest_state = one_keyboard.state();
    if (c.guest_has_records) {
      guest_records = one_keyboard.history();
      fs::create_directories(base / "alone_guest");
      write_lines(base / "alone_guest" / "script", guest_script);
      machine records_too(base / "alone_guest", alone, guest_records);
      ASSERT_EQ(records_too.finish(), 0) << records_too.errors();
      guest_history = records_too.history();
      guest_state = records_too.state();
      ASSERT_NE(guest_history, guest_records);
    }

    std::vector<std::string> host = {"--seed", "3", "--host", "--broker", broker_url()};
    host.insert(host.end(), c.host.begin(), c.host.end());
    machine host_machine(base / "host", host);
    const std::string match_code = host_machine.line_after("match code: ");
    const std::string watch_code = host_machine.line_after("watch code: ");
    ASSERT_FALSE(match_code.empty()) << host_machine.errors();
    machine watcher(base / "watcher", {"--watch", watch_code, "--broker", broker_url()});
    std::this_thread::sleep_for(300ms);  // the watcher follows from the set's first message
    std::vector<std::string> guest = {"--join", match_code, "--broker", broker_url()};
    guest.insert(guest.end(), c.guest.begin(), c.guest.end());
    machine guest_machine(base / "guest", guest, guest_records);

    ASSERT_EQ(host_machine.finish(), 0) << host_machine.errors();
    ASSERT_EQ(guest_machine.finish(), 0) << guest_machine.errors();
    ASSERT_EQ(watcher.finish(), 0) << watcher.errors();
    // Round by round and at the set's end, the same digests everywhere.
    const std::vector<journal_event> digests = one_keyboard.digests();
    EXPECT_EQ(digests.size(), 11u);
    EXPECT_EQ(host_machine.digests(), digests);
    EXPECT_EQ(guest_machine.digests(), digests);
    EXPECT_EQ(watcher.digests(), digests);
    // Each machine recorded the set in its own history, as one keyboard would have.
    EXPECT_FALSE(one_keyboard.history().empty());
    EXPECT_TRUE(host_machine.history() == one_keyboard.history()) << "the host's history differs";
    EXPECT_TRUE(guest_machine.history() == guest_history) << "the guest's history differs";
    // The whole state at the end (compared whole, told in short).
    EXPECT_TRUE(host_machine.state() == one_keyboard.state()) << "the host's state differs";
    EXPECT_TRUE(guest_machine.state() == guest_state) << "the guest's state differs";
    EXPECT_TRUE(watcher.state() == one_keyboard.state()) << "the watcher's state differs";
  }
}

// A stream that hands everything to another; the tests' streams change one call.
class forwarding_stream : public online::peer_stream {
 public:
  explicit forwarding_stream(std::unique_ptr<online::peer_stream> inner) : inner_(std::move(inner)) {}
  online::match_role role() const override { return inner_->role(); }
  void send(online::bytes payload) override { inner_->send(std::move(payload)); }
  std::vector<online::peer_payload> receive(clock::time_point deadline) override { return inner_->receive(deadline); }
  online::peer_state other_state() const override { return inner_->other_state(); }
  bool other_has_everything() const override { return inner_->other_has_everything(); }
  clock::time_point absent_since() const override { return inner_->absent_since(); }
  void leave() override { inner_->leave(); }
  std::string trouble() const override { return inner_->trouble(); }

 protected:
  std::unique_ptr<online::peer_stream> inner_;
};

// The host's machine, in this process, sends through a stream that turns
// the first A typed into an E: the guest's Alice is Elice.
class tampering_stream final : public forwarding_stream {
 public:
  using forwarding_stream::forwarding_stream;
  void send(online::bytes payload) override {
    live_payload read;
    std::string problem;
    if (!done_ && decode_live_payload(std::string(payload.begin(), payload.end()), read, problem) &&
        read.kind == live_payload_kind::entries) {
      for (journal_event& e : read.batch.events) {
        if (e.kind == journal_kind::key && e.a == 'A' && !done_) {
          e.a = 'E';
          e.b = 0x12;
          done_ = true;
        }
      }
      if (done_) {
        const std::string changed = encode_live_entries(read.batch).front();
        payload.assign(changed.begin(), changed.end());
      }
    }
    inner_->send(std::move(payload));
  }

 private:
  bool done_ = false;
};

TEST_F(online_set_test, machines_that_disagree_both_stop_naming_the_round) {
  const fs::path guest_folder = folder("guest");
  fs::create_directories(guest_folder);
  write_lines(guest_folder / "script", whole_set());
  const fs::path host_folder = folder("host");
  fs::create_directories(host_folder);
  const std::string code_file = (host_folder / "code").string();

  const std::string url = broker_url();
  const pid_t host = fork();
  ASSERT_GE(host, 0);
  if (host == 0) {
    // The host's machine: the game in this process, its problems in a file.
    std::freopen((host_folder / "err").c_str(), "w", stderr);
    fs::current_path(host_folder);
    headless_reset();
    headless_set_seed(3);
    headless_add_script(whole_set());
    headless_set_state_writer(view_write_state);
    headless_set_end_when_script_used_up(true);
    online::match_options options;
    options.broker_url = url;
    std::string failure;
    auto stream = online::host_match(
        options, [&](const online::match_codes& codes) { std::ofstream(code_file) << codes.match_code; },
        [] { return false; }, failure);
    online::set_start start;
    start.game_version = CANNONIX_VERSION;
    start.acting_player = view_acting_player;
    start.player_name = view_player_name;
    start.keep_file = (host_folder / "kept.cxr").string();
    start.shared_files = {std::string(view_product_name()) + ".CFG"};
    online::set_settings settings;
    if (stream == nullptr ||
        !online::start_online_set(std::make_unique<tampering_stream>(std::move(stream)), start, settings, failure))
      _exit(99);
    run_program();
  }
  std::string code;
  for (int i = 0; i < 400 && code.empty(); ++i) {
    std::this_thread::sleep_for(50ms);
    code = read_file(code_file);
  }
  machine guest(guest_folder, {"--join", code, "--broker", url});
  const int guest_code = guest.finish();
  int status = 0;
  for (int i = 0; i < 2400 && waitpid(host, &status, WNOHANG) != host; ++i) std::this_thread::sleep_for(50ms);
  kill(host, SIGKILL);
  waitpid(host, nullptr, WNOHANG);

  EXPECT_EQ(guest_code, online::set_diverged_exit_code) << guest.errors();
  EXPECT_NE(guest.errors().find("disagree in round 1 of set 1"), std::string::npos) << guest.errors();
  const std::string host_errors = read_file(host_folder / "err");
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), online::set_diverged_exit_code) << host_errors;
  EXPECT_NE(host_errors.find("disagree in round 1 of set 1"), std::string::npos) << host_errors;
  // Each kept its journal for the bug report.
  replay_journal kept;
  std::string message;
  EXPECT_TRUE(read_replay_file((host_folder / "kept.cxr").string(), kept, message)) << message;
  EXPECT_TRUE(read_replay_file((guest_folder / "set.cxr").string(), kept, message)) << message;
}

// The guest's machine, in a process of the test's own, stops (SIGSTOP) at
// its player's first battle prompt of round 3, as a machine whose network
// went away: it is heard from no more until the test lets it go on.
class stopping_stream final : public forwarding_stream {
 public:
  using forwarding_stream::forwarding_stream;
  std::vector<online::peer_payload> receive(clock::time_point deadline) override {
    if (!stopped_ && game.round_number == 3 && view_waiting().what == game_wait::battle_key &&
        view_acting_player() == 2) {
      stopped_ = true;
      raise(SIGSTOP);
    }
    return inner_->receive(deadline);
  }

 private:
  bool stopped_ = false;
};

// The guest's machine as cannonix-headless --join plays it, whole_set() its script.
pid_t stopping_guest(const fs::path& folder, const std::string& url, const std::string& code) {
  const pid_t pid = fork();
  if (pid != 0) return pid;
  std::freopen((folder / "err").c_str(), "w", stderr);
  fs::current_path(folder);
  headless_reset();
  headless_add_script(whole_set());
  headless_set_state_writer(view_write_state);
  headless_set_end_when_script_used_up(true);
  online::match_options options;
  options.broker_url = url;
  std::string failure;
  auto stream = online::join_match(
      options, code, [] { return false; }, failure);
  online::set_start start;
  start.game_version = CANNONIX_VERSION;
  start.acting_player = view_acting_player;
  start.player_name = view_player_name;
  start.at_battle_prompt = [] { return view_waiting().what == game_wait::battle_key; };
  start.shared_files = {std::string(view_product_name()) + ".CFG"};
  online::set_settings settings;
  if (stream == nullptr ||
      !online::start_online_set(std::make_unique<stopping_stream>(std::move(stream)), start, settings, failure))
    _exit(99);
  run_program();
}

// The seconds of the host's "waiting for Bob N" lines, in order.
std::vector<int> counts_shown(const std::string& errors) {
  std::vector<int> counts;
  const std::string line = "waiting for Bob ";
  for (std::size_t at = errors.find(line); at != std::string::npos; at = errors.find(line, at + 1))
    counts.push_back(std::atoi(errors.c_str() + at + line.size()));
  return counts;
}

// Waits (up to 30 s) until the host has shown `shown` counts.
std::vector<int> wait_for_counts(const fs::path& host_folder, std::size_t shown) {
  std::vector<int> counts;
  for (int i = 0; i < 600 && counts.size() < shown; ++i) {
    std::this_thread::sleep_for(50ms);
    counts = counts_shown(read_file(host_folder / "err"));
  }
  return counts;
}

TEST_F(online_set_test, a_player_away_past_the_timeout_ends_the_set_as_esc_and_one_back_in_time_finishes_it) {
  const std::vector<std::string> script = whole_set();
  // Bob's first move of round 3 is the script's line 542.
  const std::vector<std::string> before(script.begin(), script.begin() + 542);
  const std::vector<std::string> after_esc = {"key n", "key n", "state state.txt"};
  for (const bool back : {false, true}) {
    SCOPED_TRACE(back ? "back in time" : "gone");
    const fs::path base = folder(back ? "back" : "gone");
    for (const char* name : {"alone", "host", "guest"}) fs::create_directories(base / name);
    // At one keyboard: Esc where Bob would have moved.
    std::vector<std::string> one_keyboard_script = before;
    one_keyboard_script.push_back("key Esc");
    one_keyboard_script.insert(one_keyboard_script.end(), after_esc.begin(), after_esc.end());
    if (back) one_keyboard_script = script;
    write_lines(base / "alone" / "script", one_keyboard_script);
    machine one_keyboard(base / "alone", {"--seed", "3"});
    ASSERT_EQ(one_keyboard.finish(), 0) << one_keyboard.errors();

    // The host's machine plays on alone from Bob's move, with the Esc it puts in there.
    std::vector<std::string> host_script = before;
    host_script.insert(host_script.end(), after_esc.begin(), after_esc.end());
    if (back) host_script = script;
    write_lines(base / "host" / "script", host_script);
    const std::string timeout = back ? "20" : "6";
    machine host(base / "host", {"--seed", "3", "--host", "--broker", broker_url(), "--online-timeout", timeout});
    const std::string code = host.line_after("match code: ");
    ASSERT_FALSE(code.empty()) << host.errors();
    const pid_t guest = stopping_guest(base / "guest", broker_url(), code);
    ASSERT_GT(guest, 0);

    // The count falls while Bob is away.
    const std::vector<int> counts = wait_for_counts(base / "host", 2);
    ASSERT_GE(counts.size(), 2u) << host.errors();
    EXPECT_LT(counts[1], counts[0]);
    EXPECT_LT(counts[0], std::stoi(timeout));
    if (back) kill(guest, SIGCONT);
    const int host_code = host.finish();
    // A guest that came back ends with the set; one that did not is ended here.
    int status = 0;
    for (int i = 0; back && i < 600 && waitpid(guest, &status, WNOHANG) != guest; ++i)
      std::this_thread::sleep_for(50ms);
    kill(guest, SIGKILL);
    waitpid(guest, nullptr, WNOHANG);

    ASSERT_EQ(host_code, 0) << host.errors();
    EXPECT_EQ(host.digests(), one_keyboard.digests());
    EXPECT_TRUE(host.history() == one_keyboard.history()) << "the host's history differs";
    EXPECT_TRUE(host.state() == one_keyboard.state()) << "the host's state differs";
    if (back) {
      EXPECT_EQ(host.errors().find("the set ends"), std::string::npos) << host.errors();
      EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << read_file(base / "guest" / "err");
      EXPECT_TRUE(read_file(base / "guest" / "Cannonix.Dat") == one_keyboard.history());
    } else {
      EXPECT_NE(host.errors().find("; the set ends here"), std::string::npos) << host.errors();
    }
  }
}

}  // namespace
