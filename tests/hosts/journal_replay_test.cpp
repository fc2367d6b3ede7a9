// Whole sets recorded through the headless host and played back from their
// journal alone: the same digests, screens, tones and history bytes.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "battle/battle_screen.h"
#include "battle/set_flow.h"
#include "console/mouse.h"
#include "core/game_state.h"
#include "flow/main_flow.h"
#include "flow/state_dump.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/journal.h"
#include "platform/journal_format.h"
#include "platform/machine.h"
#include "support/history_bytes.h"
#include "support/scratch_directory.h"

namespace {

// Angle 10 and speed 100 put the shell into the ground in front of the gun:
// the opener loses every round with one shot, so a round is a fixed list of keys.
std::vector<std::string> losing_round() {
  std::vector<std::string> keys(65, "key Left");
  keys.push_back("key Down");
  keys.insert(keys.end(), 200, "key Left");
  keys.push_back("key Enter");
  keys.push_back("key y");
  return keys;
}

std::string state_dump() {
  std::FILE* file = std::tmpfile();
  write_state_dump(file);
  std::string text(static_cast<std::size_t>(std::ftell(file)), '\0');
  std::rewind(file);
  const std::size_t got = std::fread(text.data(), 1, text.size(), file);
  std::fclose(file);
  text.resize(got);
  return text;
}

struct set_outcome {
  std::string state, screen, history;
  std::vector<played_tone> tones;
};

bool same_tones(const std::vector<played_tone>& a, const std::vector<played_tone>& b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (a[i].start != b[i].start || a[i].frequency_hz != b[i].frequency_hz || a[i].ticks != b[i].ticks) return false;
  }
  return true;
}

// A set in VGA mode with sound and the mouse, as after the names screen.
set_outcome play_whole_set(std::uint64_t seed) {
  headless_set_seed(seed);
  start_up();
  game.video_mode = 12;
  game.sound_on = true;
  game.game_speed = 50;
  game.player_name[1] = "Alice";
  game.player_name[2] = "Bob";
  mouse_init();
  setup_battle_screen();
  bool quit_program = false;
  play_set(quit_program);
  return {state_dump(), headless_text_dump(), read_bytes("Cannonix.Dat"), headless_tones()};
}

std::vector<std::string> divergences;
void note_divergence(const std::string& message) { divergences.push_back(message); }

class journal_replay : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    divergences.clear();
    journal_set_divergence_handler(note_divergence);
  }
  void TearDown() override {
    journal_stop();
    journal_set_divergence_handler(nullptr);
  }

  // Records a set in a folder of its own (the history has one player already)
  // and returns the journal as the file gives it back.
  replay_journal record_set(const std::vector<std::string>& script, set_outcome& outcome) {
    scratch_directory folder;
    write_bytes("Cannonix.Dat", history_bytes({{"Carol", 3, 1, 40, 55}}));
    headless_reset();
    headless_add_script(script);
    journal_start_recording("test", {{"computer", ""}});
    outcome = play_whole_set(1234);
    replay_journal journal;
    std::string message;
    EXPECT_TRUE(decode_replay(encode_replay(journal_recorded()), journal, message)) << message;
    journal_stop();
    return journal;
  }

  // The replay runs in an empty folder with another seed and no script.
  set_outcome replay_set(const replay_journal& journal) {
    scratch_directory folder;
    headless_reset();
    journal_start_replay(journal);
    return play_whole_set(99);
  }
};

std::vector<std::string> ten_rounds_then_no() {
  std::vector<std::string> script;
  for (int round = 1; round <= 10; ++round) {
    // F2 in the first round: a new battlefield, the same round again.
    if (round == 1) script.push_back("key F2");
    const std::vector<std::string> keys = losing_round();
    script.insert(script.end(), keys.begin(), keys.end());
  }
  // No "Another round?" after the tenth: the rankings (the scoresheet, left
  // with F10), then "another set?" answered n with a click.
  script.pop_back();
  script.insert(script.end(), {"key y", "key F10", "click 22 64"});
  return script;
}

TEST_F(journal_replay, a_recorded_set_replays_to_the_same_screens_tones_files_and_digests) {
  set_outcome recorded;
  const replay_journal journal = record_set(ten_rounds_then_no(), recorded);
  int digests = 0;
  for (const journal_event& e : journal.events) digests += e.kind == journal_kind::digest;
  EXPECT_EQ(digests, 11);  // ten rounds and the set
  EXPECT_EQ(journal.header.seed, 1234u);
  EXPECT_NE(recorded.history.find("Carol"), std::string::npos);
  EXPECT_EQ(recorded.history.size(), 3u * 18);

  const set_outcome replayed = replay_set(journal);
  EXPECT_TRUE(divergences.empty()) << divergences.front();
  EXPECT_EQ(replayed.state, recorded.state);
  EXPECT_EQ(replayed.screen, recorded.screen);
  EXPECT_EQ(replayed.history, recorded.history);
  EXPECT_TRUE(same_tones(replayed.tones, recorded.tones));
  EXPECT_EQ(journal_unmet(), "");

  // The keys on the scoresheet (F10) are this machine's own; the rest are shared.
  int local_keys = 0;
  for (const journal_event& e : journal.events) local_keys += e.kind == journal_kind::key && e.local;
  EXPECT_EQ(local_keys, 1);

  // What a set costs: the inputs, readings and digests, without the history.
  const std::size_t bytes = journal_input_bytes(journal);
  EXPECT_LT(bytes, 16u * 1024);
  std::printf("journal of a 10-round set: %zu bytes (%zu with the history it read)\n", bytes,
              encode_replay(journal).size());
}

TEST_F(journal_replay, a_changed_input_is_caught_at_the_end_of_its_round) {
  set_outcome recorded;
  replay_journal journal = record_set(ten_rounds_then_no(), recorded);
  // One Left fewer in the third round: its angle is 11, not 10.
  int keys_seen = 0;
  const int keys_in_first_two_rounds = 1 + 2 * static_cast<int>(losing_round().size());
  for (auto it = journal.events.begin(); it != journal.events.end(); ++it) {
    if (it->kind == journal_kind::key && ++keys_seen == keys_in_first_two_rounds + 1) {
      journal.events.erase(it);
      break;
    }
  }
  // The replay says so at once and ends with its own code.
  journal_set_divergence_handler(nullptr);
  EXPECT_EXIT(replay_set(journal), testing::ExitedWithCode(journal_divergence_exit_code),
              "replay: diverges in round 3 of set 1: state digest [0-9a-f]+ after [0-9]+ random draws, recorded");
}

}  // namespace
