// Any bytes as the settings file: loading gives valid settings with lines of
// at most 255 characters, and the file written at Enter loads back to the
// same settings, written the same way.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz_folder.h"

#include "core/game_state.h"
#include "flow/main_flow.h"
#include "hosts/headless/headless.h"
#include "screens/configuration.h"

namespace {

// A trap ends the process, so the fuzzer keeps the input as a crash; unlike assert, it still works
// when NDEBUG is defined.
void check(bool condition) {
  if (!condition) __builtin_trap();
}

void write_settings(const std::uint8_t* data, std::size_t size) {
  // "wb" empties the file first, so nothing from a previous input stays behind a shorter one, and
  // no byte is translated on the way.
  std::FILE* out = std::fopen("Cannonix.CFG", "wb");
  if (out == nullptr) std::abort();
  std::fwrite(data, 1, size, out);
  std::fclose(out);
}

// A file that cannot be opened reads as an empty string, the same as an empty file.
std::string settings_file() {
  std::string bytes;
  if (std::FILE* in = std::fopen("Cannonix.CFG", "rb")) {
    char buffer[4096];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;) bytes.append(buffer, got);
    std::fclose(in);
  }
  return bytes;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  enter_fuzz_folder();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  headless_reset();
  start_up();
  write_settings(data, size);
  // The key is queued before the screen runs, so that Enter is there for it to read.
  headless_add_script_line("key Enter");
  run_configuration();
  check(game.video_mode == 9 || game.video_mode == 12);
  check(game.game_speed >= 1 && game.game_speed <= 99);
  for (int line = 1; line <= 3; ++line) check(game.config_lines[line].size() <= 255);

  // Copies, because the second run loads into the same global game state and would otherwise be
  // compared with itself.
  const int video_mode = game.video_mode, game_speed = game.game_speed;
  const bool sound_on = game.sound_on;
  const std::string written = settings_file();
  headless_add_script_line("key Enter");
  run_configuration();
  check(game.video_mode == video_mode && game.sound_on == sound_on && game.game_speed == game_speed);
  // The second run read the first run's output and wrote it again, so equal bytes mean that saving
  // has settled.
  check(settings_file() == written);
  check(headless_problems().empty());
  return 0;
}
