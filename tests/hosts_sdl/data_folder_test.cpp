// The data folder of a desktop start: where it lies for the environment,
// and that it is made on first use.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "hosts/sdl/data_folder.h"
#include "support/scratch_directory.h"

namespace {

struct folder_case {
  const char* xdg_data_home;
  const char* home;
  const char* folder;
};

TEST(data_folder, lies_where_the_environment_says) {
  const folder_case cases[] = {
      {"/data", "/home/ann", "/data/cannonix"},
      {"/data/", "/home/ann", "/data/cannonix"},
      {nullptr, "/home/ann", "/home/ann/.local/share/cannonix"},
      {"", "/home/ann/", "/home/ann/.local/share/cannonix"},
      {"relative/data", "/home/ann", "/home/ann/.local/share/cannonix"},  // ignored: not absolute
      {nullptr, "/", "/.local/share/cannonix"},
      {nullptr, nullptr, ""},
      {"", "home/ann", ""},
  };
  for (const folder_case& c : cases) {
    EXPECT_EQ(user_data_folder(c.xdg_data_home, c.home), c.folder)
        << (c.xdg_data_home ? c.xdg_data_home : "(unset)") << " " << (c.home ? c.home : "(unset)");
  }
}

TEST(data_folder, is_made_with_its_parents_and_left_alone_when_it_exists) {
  const scratch_directory scratch;
  const std::string base = scratch.path().string() + "/home";
  ASSERT_EQ(mkdir(base.c_str(), 0755), 0);
  const std::string folder = base + "/share/cannonix";
  std::string problem;
  ASSERT_TRUE(make_folder_path(folder, problem)) << problem;
  struct stat info {};
  ASSERT_EQ(stat(folder.c_str(), &info), 0);
  EXPECT_TRUE(S_ISDIR(info.st_mode));
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  ASSERT_EQ(stat(base.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0755u) << "an existing folder keeps its permissions";

  EXPECT_TRUE(make_folder_path(folder, problem)) << problem;

  // A file where a folder should be is reported, whether last or on the way.
  const std::string file = folder + "/Cannonix.CFG";
  write_bytes(file, "EGA\r\n");
  EXPECT_FALSE(make_folder_path(file, problem));
  EXPECT_NE(problem.find("not a folder"), std::string::npos) << problem;
  EXPECT_FALSE(make_folder_path(file + "/deeper", problem));
  EXPECT_NE(problem.find("cannot make"), std::string::npos) << problem;
  EXPECT_FALSE(make_folder_path("", problem));
}

}  // namespace
