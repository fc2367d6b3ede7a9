// A fresh, empty directory that is the current one while the object lives,
// removed afterwards with all it holds: the game keeps its files in the
// current directory, so each test gets one of its own. Plus the raw reading
// and writing of the files the tests prepare and inspect.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

class scratch_directory {
 public:
  scratch_directory() : home_(std::filesystem::current_path()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "cannonix-test-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("cannot make a scratch directory");
    path_ = pattern;
    std::filesystem::current_path(path_);
    made_here().emplace_back(getpid(), path_);
    static const bool removal_at_exit = std::atexit(remove_those_left) == 0;
    (void)removal_at_exit;
  }
  ~scratch_directory() {
    std::error_code ignored;
    std::filesystem::current_path(home_, ignored);
    std::filesystem::remove_all(path_, ignored);
    std::erase_if(made_here(), [this](const auto& made) { return made.second == path_; });
  }
  scratch_directory(const scratch_directory&) = delete;
  scratch_directory& operator=(const scratch_directory&) = delete;

  const std::filesystem::path& path() const { return path_; }

 private:
  // Each with the process that made it: a forked child must not remove
  // the folder its parent is still using.
  static std::vector<std::pair<pid_t, std::filesystem::path>>& made_here() {
    static std::vector<std::pair<pid_t, std::filesystem::path>> made;
    return made;
  }
  static void remove_those_left() {
    std::error_code ignored;
    for (const auto& [maker, path] : made_here())
      if (maker == getpid()) std::filesystem::remove_all(path, ignored);
  }

  std::filesystem::path home_;
  std::filesystem::path path_;
};

inline void write_bytes(const std::string& file_name, const std::string& bytes) {
  std::ofstream(file_name, std::ios::binary) << bytes;
}

// The whole file; empty when it does not exist.
inline std::string read_bytes(const std::string& file_name) {
  std::ifstream in(file_name, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
