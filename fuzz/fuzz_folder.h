// The folder a fuzz target keeps its files in: made afresh, in memory where
// there is such a file system, the current one while the target runs, and
// removed at its end.
#pragma once

#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

inline void enter_fuzz_folder() {
  static std::string folder;
  for (const char* pattern : {"/dev/shm/cannonix-fuzz-XXXXXX", "/tmp/cannonix-fuzz-XXXXXX"}) {
    std::string name = pattern;
    if (mkdtemp(name.data()) != nullptr) {
      folder = name;
      break;
    }
  }
  if (folder.empty() || chdir(folder.c_str()) != 0) std::abort();
  std::atexit([] {
    std::error_code ignored;
    std::filesystem::remove_all(folder, ignored);
  });
}
