// The journal puts each input back at the look where it came: keys typed
// faster than the program reads them, lost to a flush or to a full buffer,
// the pointer and buttons between two readings, the clock and the seed.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/journal.h"
#include "platform/machine.h"

namespace {

// A program's looks at its input, with what a window host hands over
// between them (during the program's delays) when `live`; a replay gets the
// same from the journal, and the host's own input is ignored.
std::vector<std::string> run_program_looks(bool live) {
  std::vector<std::string> seen;
  auto host_types = [&](const std::string& keys) {
    for (char c : keys) {
      const bool taken = keyboard_push(c, 30);
      if (!live) {
        EXPECT_FALSE(taken);
      }
    }
  };
  auto note = [&](const std::string& what) { seen.push_back(what); };

  seed_random(0.5);
  note("seed " + std::to_string(random_seed()));
  note("clock " + std::to_string(clock_seconds()) + " " + date_text() + " " + time_text());
  host_types("ab");  // faster than the program reads: both wait in the buffer
  const std::string first = read_key();
  note(first + read_key());
  host_types("xyz");  // then a flush throws them away, as every wait for a key does
  poke_byte(keyboard_head_address, peek_byte(keyboard_tail_address));
  note(key_waiting() ? "key" : "none");  // the script's key comes inside this look
  note(read_key());
  host_types(std::string(20, 'k'));  // a full buffer keeps 15
  int kept = 0;
  for (int i = 0; i < 20 && key_offered(); ++i) kept += read_key() == "k";
  note("kept " + std::to_string(kept));
  mouse_call(0);
  if (live) {
    mouse_driver_move(100, 50);
    mouse_driver_move(300, 60);  // of two moves between readings the last counts
    mouse_driver_buttons(1);
  }
  const mouse_registers r = mouse_call(3);
  note("mouse " + std::to_string(r.bx) + " " + std::to_string(r.cx) + " " + std::to_string(r.dx));
  if (live) mouse_driver_buttons(0);
  note("after " + std::to_string(mouse_call(3).bx));
  return seen;
}

std::vector<std::string> failures;
void note_failure(const std::string& message) { failures.push_back(message); }

class journal_slots : public testing::Test {
 protected:
  void SetUp() override {
    failures.clear();
    journal_set_divergence_handler(note_failure);
  }
  void TearDown() override {
    journal_stop();
    journal_set_divergence_handler(nullptr);
    headless_reset();
  }
};

TEST_F(journal_slots, every_input_comes_back_at_its_look) {
  headless_reset();
  headless_set_seed(77);
  headless_set_start_clock(2001, 2, 3, 23, 59, 58);
  headless_add_script_line("key d");
  journal_start_recording("test", {});
  const std::vector<std::string> recorded = run_program_looks(true);
  const replay_journal journal = journal_recorded();
  EXPECT_EQ(recorded[2], "ab");
  EXPECT_EQ(recorded[3], "key");
  EXPECT_EQ(recorded[4], "d");
  EXPECT_EQ(recorded[5], "kept 15");
  EXPECT_EQ(recorded[6], "mouse 1 300 60");
  EXPECT_EQ(recorded[7], "after 0");

  // Another seed, clock and no script: all of it comes from the journal.
  headless_reset();
  headless_set_seed(5);
  headless_set_start_clock(1990, 1, 1, 0, 0, 0);
  journal_start_replay(journal);
  EXPECT_EQ(run_program_looks(false), recorded);
  EXPECT_FALSE(journal_inputs_left());
  EXPECT_EQ(journal_unmet(), "");
  EXPECT_TRUE(failures.empty());
}

TEST_F(journal_slots, a_reading_out_of_step_is_named) {
  headless_reset();
  journal_start_recording("test", {});
  seed_random(0.5);
  const replay_journal journal = journal_recorded();
  headless_reset();
  journal_start_replay(journal);
  (void)time_text();
  ASSERT_EQ(failures.size(), 1u);
  EXPECT_EQ(failures[0], "replay: the program takes a reading of the time where the recording has the random seed");
  EXPECT_FALSE(journal_replaying());  // live input from there on
}

}  // namespace
