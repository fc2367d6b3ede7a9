// The window's own file is saved as carefully as the game's (never through a
// link someone else planted), and a display that is not there is named.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "hosts/sdl/window_settings.h"
#include "support/as_user.h"
#include "support/scratch_directory.h"

namespace {

// Plants links and files of different owners in a scratch folder, saves the window settings there
// as an ordinary user, and checks what the link and its target hold afterwards. Ownership is set
// with lchown, which changes a link itself and not the file it points to; the cases depend on that
// difference. A separate test starts the built program against a display that does not exist and
// reads its message and exit status.
void own(const std::string& name, const test_user& owner) {
  if (::lchown(name.c_str(), owner.uid, owner.gid) != 0) ADD_FAILURE() << name;
}

TEST(window_files, the_settings_are_saved_through_the_players_own_link_only) {
  if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant files of other users and to become nobody";
  struct link_case {
    const char* what;
    bool link_of_player;
    char end_of;          // 'p'layer, 's'tranger or 'r'oot
    const char* planted;  // the name the link has
  };
  const link_case cases[] = {
      {"the player's link to the player's file", true, 'p', "window.cfg"},
      {"a stranger's link to root's secret", false, 'r', "window.cfg"},
      {"the player's link to a stranger's file", true, 's', "window.cfg"},
      {"a link where an earlier version wrote its new copy", false, 'r', "window.cfg.new"},
  };
  for (const test_user& player : both_users()) {
    for (const link_case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " as user " + std::to_string(player.uid));
      scratch_directory scratch;
      ::chmod(".", 0777);
      const test_user stranger = stranger_to(player);
      const test_user end_owner = c.end_of == 'p' ? player : c.end_of == 's' ? stranger : root_user();
      // Root makes these folders, so their modes are opened up to let the player create files
      // beside the planted link.
      std::filesystem::create_directories("config/cannonix");
      ::chmod("config", 0777);
      ::chmod("config/cannonix", 0777);
      std::ofstream("end") << "root's secret\n";
      own("end", end_owner);
      ::chmod("end", c.end_of == 'p' ? 0644 : 0600);
      const std::string folder = (scratch.path() / "config/cannonix").string();
      std::filesystem::create_symlink(scratch.path() / "end", folder + "/" + c.planted);
      own(folder + "/" + c.planted, c.link_of_player ? player : stranger);
      // Writing through the link needs both the link and its target to be the player's, which
      // holds for the first row alone.
      const bool through = c.link_of_player && c.end_of == 'p';
      // A link under another name does not stop the save. In the window.cfg.new row through is
      // false but saved is true, and the target must still read as before.
      const bool saved = through || std::string(c.planted) != "window.cfg";

      window_geometry left;
      left.width = 1000;
      left.height = 800;
      const std::string answer = run_as(
          player, [&] { return write_window_settings(folder + "/window.cfg", left) == saved ? "" : "saved differs"; });
      EXPECT_EQ(answer, "");
      const std::string end_now = read_bytes("end");
      if (through) {
        EXPECT_NE(end_now.find("width=1000"), std::string::npos);
      } else {
        EXPECT_EQ(end_now, "root's secret\n");
      }
      EXPECT_TRUE(std::filesystem::is_symlink(folder + "/" + c.planted));
      // Neither a finished nor a refused save may leave a temporary file behind.
      for (const auto& entry : std::filesystem::directory_iterator(folder))
        EXPECT_EQ(entry.path().extension() == ".tmp", false) << entry.path();
    }
  }
}

TEST(window_files, a_display_that_is_not_there_is_named_rather_than_called_unset) {
  // Goes two folders up from the running test: a test at build/tests/x looks for build/cannonix.
  const std::filesystem::path game =
      std::filesystem::read_symlink("/proc/self/exe").parent_path().parent_path() / "cannonix";
  if (!std::filesystem::exists(game)) GTEST_SKIP() << "the window program is not built beside the tests";
  if (std::filesystem::exists("/tmp/.X11-unix/X77")) GTEST_SKIP() << "display :77 is there";
  scratch_directory scratch;
  // With the driver choice and Wayland taken out of the environment, DISPLAY is what decides.
  // popen captures standard output alone, so the error text is redirected into it.
  const std::string command = "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:77 " + game.string() + " 2>&1";
  std::FILE* output = ::popen(command.c_str(), "r");
  ASSERT_NE(output, nullptr);
  std::string said;
  std::array<char, 256> buffer{};
  while (std::fgets(buffer.data(), buffer.size(), output) != nullptr) said += buffer.data();
  // pclose returns a wait status, not the exit code itself; WEXITSTATUS takes the code out.
  const int status = ::pclose(output);
  EXPECT_EQ(WEXITSTATUS(status), 1);
  EXPECT_NE(said.find("cannonix: the display could not be opened (DISPLAY=:77)"), std::string::npos) << said;
  EXPECT_EQ(said.find("is not set"), std::string::npos) << said;
}

}  // namespace
