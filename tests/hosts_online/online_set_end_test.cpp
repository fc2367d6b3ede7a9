// What ends an online set for a machine that follows, through a stream of
// the test's own: the other player away and then gone, the other's end,
// and a payload that does not read. Each ends the program with its line.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "flow/host_view.h"
#include "hosts/headless/headless.h"
#include "hosts/online/online_set.h"
#include "platform/journal.h"
#include "platform/journal_wire.h"
#include "support/scratch_directory.h"

namespace {

using namespace std::chrono_literals;

enum class ending { gone_after_a_while, the_host_left, damaged };

// The guest's side of a match whose host sends its start and then what
// `how` says, one step each time the guest waits.
class scripted_host final : public online::peer_stream {
 public:
  explicit scripted_host(ending how) : how_(how) {}
  online::match_role role() const override { return online::match_role::guest; }
  void send(online::bytes) override {}
  std::vector<online::peer_payload> receive(clock::time_point deadline) override {
    ++calls_;
    if (calls_ == 1) return {from_host(encode_live_start(journal_this_machine("test", {})))};
    if (how_ == ending::the_host_left && calls_ == 3) return {from_host(encode_live_end("the program ended"))};
    if (how_ == ending::damaged && calls_ == 3) return {from_host(std::string("\x01\x02\x05", 3))};
    // Nothing came: the wait lasts until its deadline, as the real stream's does.
    std::this_thread::sleep_until(deadline);
    return {};
  }
  online::peer_state other_state() const override {
    // A host whose message does not read is not waited for at the end.
    if (how_ == ending::damaged) return calls_ < 3 ? online::peer_state::present : online::peer_state::gone;
    if (how_ != ending::gone_after_a_while || calls_ < 3) return online::peer_state::present;
    return calls_ < 5 ? online::peer_state::absent : online::peer_state::gone;
  }
  bool other_has_everything() const override { return true; }  // what it is sent, it drops
  clock::time_point absent_since() const override { return clock::now() - 3s; }
  void leave() override {}
  std::string trouble() const override { return std::string(); }

 private:
  static online::peer_payload from_host(const std::string& bytes) {
    return online::peer_payload{online::match_role::host, online::bytes(bytes.begin(), bytes.end())};
  }
  ending how_;
  int calls_ = 0;
};

void follow(ending how) {
  headless_reset();
  headless_add_script_line("key Space");
  headless_set_end_when_script_used_up(true);
  online::set_start start;
  start.game_version = "test";
  start.acting_player = view_acting_player;
  start.player_name = view_player_name;
  start.status = [](const std::string& line) { std::fprintf(stderr, "[%s]", line.c_str()); };
  online::set_settings settings;
  std::string failure;
  if (!online::start_online_set(std::make_unique<scripted_host>(how), start, settings, failure)) std::exit(99);
  run_program();
}

TEST(online_set_end, a_follower_ends_with_the_line_that_says_why) {
  scratch_directory directory;
  const struct {
    ending how;
    int code;
    const char* says;
  } cases[] = {
      {ending::gone_after_a_while, 0, "\\[waiting for the host 5[0-9]\\].*online: the host is gone; the set ends"},
      {ending::the_host_left, 0, "online: the host left the set"},
      {ending::damaged, online::set_diverged_exit_code,
       "online: a message from the host's machine does not read \\(.*\\); the set ends"},
  };
  for (const auto& c : cases) EXPECT_EXIT(follow(c.how), testing::ExitedWithCode(c.code), c.says);
}

}  // namespace
