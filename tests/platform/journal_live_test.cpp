// The journal's live mode, one machine at a time: what the driver's looks
// hand out, a follower takes at the same looks (its own keys count for
// nothing), its own journal replays as a file, and digests that differ
// between machines stop the set naming the round.
#include <gtest/gtest.h>

#include <cstddef>
#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/journal.h"
#include "platform/machine.h"

namespace {

std::vector<live_batch> sent;
std::size_t next_batch = 0;
std::vector<std::string> failures;

int host_acts() { return 1; }
void collect(bool) {
  live_batch batch;
  if (journal_live_take(batch)) sent.push_back(batch);
}
// The follower's one wait: the next batch the driver sent, as if it came now.
void deliver() {
  ASSERT_LT(next_batch, sent.size()) << "the follower waits for more than the driver sent";
  journal_live_give(live_host, sent[next_batch++]);
}
void note_failure(const std::string& message) { failures.push_back(message); }

// A program's looks and readings, with keys typed on this machine between them.
std::vector<std::string> play(int& keys_taken) {
  std::vector<std::string> seen;
  seed_random(0.5);
  seen.push_back("seed " + std::to_string(random_seed()) + " " + date_text() + " " + time_text());
  keys_taken += keyboard_push('a', 30);
  seen.push_back(read_key());
  poke_byte(keyboard_head_address, peek_byte(keyboard_tail_address));
  seen.push_back(key_waiting() ? "key " + read_key() : "none");  // the script's key, inside this look
  keys_taken += keyboard_push('b', 48);
  mouse_call(0);
  const mouse_registers r = mouse_call(3);
  seen.push_back("mouse " + std::to_string(r.cx) + " " + std::to_string(r.dx));
  seen.push_back(read_key());
  return seen;
}

class journal_live : public testing::Test {
 protected:
  void SetUp() override {
    sent.clear();
    next_batch = 0;
    failures.clear();
    journal_set_divergence_handler(note_failure);
  }
  void TearDown() override {
    journal_stop();
    journal_set_divergence_handler(nullptr);
    headless_reset();
  }
};

TEST_F(journal_live, a_follower_takes_the_drivers_input_at_the_same_looks) {
  headless_reset();
  headless_set_seed(77);
  headless_set_start_clock(2001, 2, 3, 23, 59, 58);
  headless_add_script_line("key d");
  journal_live_link driving;
  driving.acting_player = host_acts;
  driving.outgoing = collect;
  const journal_header header = journal_this_machine("test", {});
  journal_start_live(live_host, header, driving);
  int driver_keys = 0;
  const std::vector<std::string> driven = play(driver_keys);
  collect(true);
  EXPECT_EQ(driver_keys, 2);
  EXPECT_EQ(driven[2], "key d");

  // The guest's machine: another seed and clock, its own keys, and the host's header.
  headless_reset();
  headless_set_seed(5);
  headless_set_start_clock(1990, 1, 1, 0, 0, 0);
  headless_add_script_line("key q");
  journal_live_link following;
  following.acting_player = host_acts;
  following.wait = deliver;
  journal_start_live(live_guest, header, following);
  int follower_keys = 0;
  EXPECT_EQ(play(follower_keys), driven);
  EXPECT_EQ(follower_keys, 0);
  EXPECT_TRUE(failures.empty());

  // The follower's own journal replays as a file would.
  const replay_journal own = journal_recorded();
  headless_reset();
  journal_start_replay(own);
  int replay_keys = 0;
  EXPECT_EQ(play(replay_keys), driven);
  EXPECT_EQ(journal_unmet(), "");
  EXPECT_TRUE(failures.empty());
}

TEST_F(journal_live, digests_that_differ_between_machines_name_the_round) {
  const struct {
    std::uint64_t theirs_hash, theirs_draws;
    const char* failure;
  } cases[] = {
      {0xabc, 10, nullptr},
      {0xabd, 10,
       "online: the machines disagree in round 3 of set 1: state digest 0000000000000abc after 10 random "
       "draws here, 0000000000000abd after 10 on the host's machine"},
      {0xabc, 11, "online: the machines disagree in round 3 of set 1"},
  };
  for (const auto& c : cases) {
    failures.clear();
    headless_reset();
    journal_start_live(live_guest, journal_this_machine("test", {}), journal_live_link{});
    // Theirs comes first; the comparison waits for this machine's own.
    live_batch batch;
    journal_event digest;
    digest.kind = journal_kind::digest;
    digest.a = 1;
    digest.b = 3;
    digest.number = c.theirs_hash;
    digest.draws = c.theirs_draws;
    batch.events.push_back(digest);
    journal_live_give(live_host, batch);
    journal_digest(1, 3, 0xabc, 10);
    if (c.failure == nullptr) {
      EXPECT_TRUE(failures.empty());
    } else {
      ASSERT_EQ(failures.size(), 1u);
      EXPECT_EQ(failures[0].rfind(c.failure, 0), 0u) << failures[0];
    }
  }
}

}  // namespace
