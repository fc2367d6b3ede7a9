// How long a machine whose set has ended keeps its stream going, through a
// stream of the test's own: until the other player has all it sent, also
// when the other was away for a while and catches up; and no longer than the
// set waits for a player who is away.
#include <gtest/gtest.h>

#include <chrono>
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

// What the guest does once the host has sent its end: away for `away` of
// the host's waits, then there again; it has everything the host sent from
// the wait `has_all_at` on (never when 0). It never ends its own set.
struct guest_plan {
  int away = 0;
  int has_all_at = 0;
};

struct leave_log {
  int waits_at_leave = -1;  // the host's waits for the network after its end, when it left
  std::vector<std::string> lines;
};

class catching_up_guest final : public online::peer_stream {
 public:
  catching_up_guest(guest_plan plan, leave_log& log) : plan_(plan), log_(log) {}
  online::match_role role() const override { return online::match_role::host; }
  void send(online::bytes payload) override {
    live_payload read;
    std::string problem;
    if (decode_live_payload(std::string(payload.begin(), payload.end()), read, problem) &&
        read.kind == live_payload_kind::end)
      ended_ = true;
  }
  std::vector<online::peer_payload> receive(clock::time_point deadline) override {
    if (!started_) {
      started_ = true;
      const std::string start = encode_live_start(journal_this_machine("test", {}));
      return {online::peer_payload{online::match_role::guest, online::bytes(start.begin(), start.end())}};
    }
    if (ended_) ++waits_;
    // Nothing comes: the wait lasts until its deadline, as the real stream's does.
    std::this_thread::sleep_until(deadline);
    return {};
  }
  online::peer_state other_state() const override {
    return waits_ < plan_.away ? online::peer_state::absent : online::peer_state::present;
  }
  bool other_has_everything() const override { return plan_.has_all_at != 0 && waits_ >= plan_.has_all_at; }
  clock::time_point absent_since() const override { return away_since_; }
  void leave() override { log_.waits_at_leave = waits_; }
  std::string trouble() const override { return std::string(); }

 private:
  guest_plan plan_;
  leave_log& log_;
  bool started_ = false;
  bool ended_ = false;
  int waits_ = 0;
  clock::time_point away_since_ = clock::now();
};

leave_log end_the_set(guest_plan plan, double absent_timeout_seconds) {
  headless_reset();
  leave_log log;
  online::set_start start;
  start.game_version = "test";
  start.acting_player = view_acting_player;
  start.player_name = view_player_name;
  start.absent_timeout_seconds = absent_timeout_seconds;
  start.status = [&log](const std::string& line) { log.lines.push_back(line); };
  online::set_settings settings;
  std::string failure;
  EXPECT_TRUE(online::start_online_set(std::make_unique<catching_up_guest>(plan, log), start, settings, failure))
      << failure;
  online::online_set_leave("the program ended");
  return log;
}

TEST(online_set_leave, the_stream_goes_on_until_the_other_has_everything) {
  scratch_directory directory;
  // There all along: the host goes once the guest has its end, not waiting for the guest's own end.
  EXPECT_EQ(end_the_set({.away = 0, .has_all_at = 3}, 60).waits_at_leave, 3);

  // Away for a while, counted down, and then catching up.
  const leave_log away = end_the_set({.away = 4, .has_all_at = 6}, 60);
  EXPECT_EQ(away.waits_at_leave, 6);
  ASSERT_FALSE(away.lines.empty());
  EXPECT_EQ(away.lines.front().rfind("waiting for the guest 5", 0), 0u) << away.lines.front();
  EXPECT_EQ(away.lines.back(), "");
}

TEST(online_set_leave, a_player_away_is_served_no_longer_than_the_set_waits_for_them) {
  scratch_directory directory;
  const leave_log log = end_the_set({.away = 1000000, .has_all_at = 0}, 0.3);
  EXPECT_GT(log.waits_at_leave, 0);
  EXPECT_LT(log.waits_at_leave, 1000000);
  EXPECT_EQ(log.lines.back(), "");
}

}  // namespace
