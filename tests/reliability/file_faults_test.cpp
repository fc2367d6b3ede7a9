// Every file operation of every change the game makes to its files is made
// to fail in turn, as a full disk or a broken device would make it fail:
// afterwards the file is byte for byte the old or the new version, no
// scratch file is left, and when the change was lost the player was told.
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <iostream>
#include <set>

#include "platform/devices.h"
#include "platform/file_faults.h"
#include "records/history_update.h"
#include "records/records_fixture.h"
#include "records/scoresheet.h"
#include "screens/configuration.h"

namespace {

const std::vector<stored_record> three_players = {
    {"CAROL", 10, 5, 50, 60}, {"ANN", 3, 1, 25, 40}, {"DAVE", 2, 0, 10, 10}};

void end_a_set() {
  set_graphics_mode(12);
  game.video_mode = 12;
  mouse_init();
  game.player_name = {"", "Ann", "eve"};
  game.set_rating = {0, 30, 45};
  headless_add_script_line("key n");
  update_histories();
}

void erase_bob() {
  game.player_name = {"", "Ann", "Bob"};
  headless_add_script({"key Del", "type bob", "key Enter", "key F10"});
  show_scoresheet();
}

void change_the_speed() {
  headless_add_script({"key Tab", "key Tab", "key +", "key Enter"});
  run_configuration();
}

// The history kept elsewhere through a link of the player's.
void link_the_history() {
  std::filesystem::create_directory("shared");
  std::filesystem::create_symlink("shared/Cannonix.Dat", "Cannonix.Dat");
}

// The history of another user, who keeps owning it (where the tests run as root).
void give_the_history_away() {
  const passwd* nobody = ::getpwnam("nobody");
  if (::geteuid() == 0 && nobody != nullptr && ::chown("Cannonix.Dat", nobody->pw_uid, nobody->pw_gid) != 0)
    ADD_FAILURE() << "cannot give the history away";
  ::chmod("Cannonix.Dat", 0640);
}

struct scenario {
  const char* what;
  const char* file;    // where the file is: the end of a link, if any
  std::string before;  // "" also for no file at all: an empty history is none
  void (*run)();
  void (*prepare)() = nullptr;        // before the file is written
  void (*after_writing)() = nullptr;  // after it is written
  std::set<std::string> others = {};  // what else the folder holds
};

const scenario scenarios[] = {
    {"the first set", "Cannonix.Dat", "", end_a_set},
    {"a set with players on file", "Cannonix.Dat", history_bytes(three_players), end_a_set},
    {"an erase", "Cannonix.Dat", history_bytes({{"ANN", 5, 2, 30, 50}, {"BOB", 4, 1, 26, 40}, {"CAROL", 3, 1, 20, 30}}),
     erase_bob},
    {"the settings", "Cannonix.CFG", "EGA\r\nSOUND\r\n20\r\n", change_the_speed},
    {"a set into a linked history",
     "shared/Cannonix.Dat",
     history_bytes(three_players),
     end_a_set,
     link_the_history,
     nullptr,
     {"Cannonix.Dat", "shared"}},
    {"a set into another user's history", "Cannonix.Dat", history_bytes(three_players), end_a_set, nullptr,
     give_the_history_away},
};

// A full disk for what writes, a failing device for the rest.
int error_for(const std::string& call) {
  return call.rfind("write ", 0) == 0 || call.rfind("open ", 0) == 0 ? ENOSPC : EIO;
}

class file_faults_test : public records_test {
 protected:
  // A fresh game in an emptied folder holding only the scenario's file.
  void start(const scenario& s) {
    headless_reset();
    start_fresh();
    for (const auto& entry : std::filesystem::directory_iterator(".")) std::filesystem::remove_all(entry.path());
    if (s.prepare != nullptr) s.prepare();
    if (!s.before.empty()) write_bytes(s.file, s.before);
    if (s.after_writing != nullptr) s.after_writing();
    file_faults_clear();
  }

  // Every name in the folder and in its folders.
  static std::set<std::string> files_left() {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::recursive_directory_iterator("."))
      names.insert(entry.path().lexically_relative("."));
    return names;
  }
};

TEST_F(file_faults_test, every_failing_file_operation_leaves_the_old_or_the_new_file_and_the_player_is_told) {
  int points = 0;
  std::set<std::string> kinds_of_call;
  for (const scenario& s : scenarios) {
    SCOPED_TRACE(s.what);
    start(s);
    struct stat before {};
    ::lstat(s.file, &before);
    const std::string first_kept =
        std::to_string(before.st_mode) + " " + std::to_string(before.st_uid) + " " + std::to_string(before.st_gid);
    s.run();
    const std::vector<std::string> calls = file_calls_made();
    for (const std::string& call : calls) kinds_of_call.insert(call.substr(0, call.find(' ')));
    const std::string after = read_bytes(s.file);
    ASSERT_NE(after, s.before);
    ASSERT_TRUE(headless_problems().empty());
    ASSERT_GT(calls.size(), 3u);

    for (std::size_t n = 1; n <= calls.size(); ++n) {
      SCOPED_TRACE("failing call " + std::to_string(n) + ": " + calls[n - 1]);
      start(s);
      file_fault_at(static_cast<int>(n), error_for(calls[n - 1]));
      s.run();
      ++points;
      const std::string now = read_bytes(s.file);
      EXPECT_TRUE(now == s.before || now == after);
      if (now == s.before) {
        EXPECT_EQ(headless_problems().size(), 1u) << "the change was lost without a word";
      }
      EXPECT_LE(headless_problems().size(), 1u);
      std::set<std::string> only_the_file = s.others;
      only_the_file.insert(s.file);
      if (!s.before.empty() || now == after) {
        EXPECT_EQ(files_left(), only_the_file);
      } else {
        // A first set that failed may leave the empty history its opening made.
        EXPECT_TRUE(files_left().empty() || files_left() == only_the_file);
      }
      // A replaced file keeps what the old one was.
      const auto kept = [](const std::string& name) {
        struct stat about {};
        ::lstat(name.c_str(), &about);
        return std::to_string(about.st_mode) + " " + std::to_string(about.st_uid) + " " + std::to_string(about.st_gid);
      };
      if (!s.before.empty()) {
        EXPECT_EQ(kept(s.file), first_kept);
      }
      if (s.prepare != nullptr) {
        EXPECT_TRUE(std::filesystem::is_symlink("Cannonix.Dat"));
      }
    }
  }
  // Each kind of call the changes make has been made to fail.
  std::set<std::string> expected = {"open",  "fstat", "stat",  "lstat",  "readlink", "read",  "write",
                                    "fsync", "flock", "close", "rename", "fchmod",   "access"};
  if (::geteuid() == 0) expected.insert("fchown");
  for (const std::string& kind : expected) EXPECT_TRUE(kinds_of_call.count(kind)) << kind;
  std::cout << "file operations made to fail: " << points << "\n";
}

}  // namespace
