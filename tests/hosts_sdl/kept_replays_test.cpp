// The window's last runs kept: dated names in order, the oldest gone beyond
// the last 20, the player's own files left alone, and a failure told.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "hosts/sdl/kept_replays.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> names_in(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(kept_replays, names_are_dated_in_utc_and_sort_as_time) {
  EXPECT_EQ(kept_replay_name(0, 0), "1970-01-01_00-00-00_00.cxr");
  EXPECT_EQ(kept_replay_name(1798011075, 7), "2026-12-23_07-31-15_07.cxr");
  EXPECT_LT(kept_replay_name(1798011075, 99), kept_replay_name(1798011076, 0));
  EXPECT_LT(kept_replay_name(999999999, 0), kept_replay_name(1000000000, 0));  // a tenth digit changes no order
  for (const char* name : {"2026-12-23_07-31-15_07.cxr", "0000-00-00_00-00-00_00.cxr"})
    EXPECT_TRUE(is_kept_replay_name(name)) << name;
  for (const char* name : {"good set.cxr", "2026-12-23_07-31-15_07.cxr~", "2026-12-23_07-31-15_7.cxr",
                           ".keeping-abc123", "2026-12-23_07-31-15_07.CXR", "2026-12-23 07-31-15_07.cxr"})
    EXPECT_FALSE(is_kept_replay_name(name)) << name;
  EXPECT_EQ(kept_replays_folder("/data", "/home/ann"), "/data/cannonix/replays");
  EXPECT_EQ(kept_replays_folder(nullptr, "/home/ann"), "/home/ann/.local/share/cannonix/replays");
  EXPECT_EQ(kept_replays_folder(nullptr, nullptr), "");
}

TEST(kept_replays, the_last_twenty_stay_and_the_oldest_go) {
  const scratch_directory scratch;
  const std::string folder = scratch.path().string() + "/share/cannonix/replays";
  std::string problem;
  // 21 runs: three ending in one second, then one a second; and the player's own file beside them.
  const std::time_t start = 1798011075;
  for (int run = 0; run < 21; ++run) {
    const std::time_t at = start + std::max(0, run - 2);
    ASSERT_TRUE(keep_replay(folder, "run " + std::to_string(run), at, problem)) << problem;
    if (run == 0) write_bytes(folder + "/good set.cxr", "mine");
  }
  const std::vector<std::string> names = names_in(folder);
  ASSERT_EQ(names.size(), 21u);  // 20 kept and the player's own
  EXPECT_EQ(names.front(), kept_replay_name(start, 1)) << "the oldest is gone";
  EXPECT_EQ(names[1], kept_replay_name(start, 2));
  EXPECT_EQ(names[19], kept_replay_name(start + 18, 0));
  EXPECT_EQ(names.back(), "good set.cxr");
  EXPECT_EQ(read_bytes(folder + "/" + names.front()), "run 1");
  EXPECT_EQ(read_bytes(folder + "/" + names[19]), "run 20");

  // A folder that cannot be made is told, and nothing else happens.
  write_bytes(scratch.path().string() + "/file", "");
  EXPECT_FALSE(keep_replay(scratch.path().string() + "/file/replays", "run", start, problem));
  EXPECT_NE(problem.find("cannot make"), std::string::npos) << problem;
}

}  // namespace
