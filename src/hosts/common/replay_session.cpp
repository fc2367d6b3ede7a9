/*
 * Sets up a run to be journaled into a file or played back from one. Both ways finish their work
 * in atexit handlers, which take no arguments, so the paths and the program's name are kept in
 * strings at file level. Playback reads the file, then enters its folder, and hands the journal
 * over last, so that a failure on the way starts no replay.
 */
#include "hosts/common/replay_session.h"

#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "hosts/common/script_player.h"
#include "platform/journal.h"
#include "platform/journal_format.h"

namespace {

namespace fs = std::filesystem;

std::string record_path;
std::string record_program;
std::string scratch_folder;

// From where the harness was started, whatever folder the program moves to.
std::string absolute(const std::string& path) {
  std::error_code error;
  const fs::path whole = fs::absolute(path, error);
  return error ? path : whole.string();
}

void write_recording() {
  std::string message;
  if (!write_replay_file(record_path, journal_recorded(), message))
    std::fprintf(stderr, "%s: %s\n", record_program.c_str(), message.c_str());
}

// Steps out of the folder before deleting it, since some systems refuse to remove a current
// folder. Errors are dropped: the program is already ending.
void remove_scratch_folder() {
  std::error_code ignored;
  fs::current_path(fs::temp_directory_path(ignored), ignored);
  fs::remove_all(scratch_folder, ignored);
}

}  // namespace

bool record_run_into(const std::string& path, const std::string& game_version, const host_settings& settings,
                     const std::string& program, std::string& message) {
  record_path = absolute(path);
  record_program = program;
  // Made now, so that a run is not played for a file that cannot be kept.
  if (!write_replay_file(record_path, replay_journal{}, message)) return false;
  journal_start_recording(game_version, settings);
  std::atexit(write_recording);
  return true;
}

bool replay_run_from(const std::string& path, const std::string& folder, host_settings& settings,
                     std::string& message) {
  replay_journal journal;
  if (!read_replay_file(path, journal, message)) return false;
  std::error_code error;
  if (folder.empty()) {
    // mkdtemp writes the real name over the six X's, so this must be a writable string.
    std::string pattern = (fs::temp_directory_path(error) / "cannonix-replay-XXXXXX").string();
    if (error || mkdtemp(pattern.data()) == nullptr) {
      message = "cannot make a scratch folder for the replay: " + std::string(std::strerror(errno));
      return false;
    }
    scratch_folder = pattern;
    // Taken before the chdir below, while the current folder is still the one the user started in.
    script_set_output_folder(fs::current_path(error).string());
    // Registered before the chdir, so a normal exit removes the folder even when entering it
    // fails.
    std::atexit(remove_scratch_folder);
  } else if (!fs::is_directory(folder, error) || !fs::is_empty(folder, error)) {
    // Never over somebody's own files: the recording's are laid down there.
    message = folder + ": a replay needs an empty folder";
    return false;
  }
  const std::string replay_folder = folder.empty() ? scratch_folder : folder;
  if (chdir(replay_folder.c_str()) != 0) {
    message = "cannot enter " + replay_folder + ": " + std::strerror(errno);
    return false;
  }
  // Copied first, because the next line moves the journal away.
  settings = journal.header.settings;
  journal_start_replay(std::move(journal));
  return true;
}

bool journal_played_a_round() {
  for (const journal_event& e : journal_recorded().events) {
    if (e.kind == journal_kind::digest) return true;
  }
  return false;
}
