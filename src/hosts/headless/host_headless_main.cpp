// cannonix-headless: the game on a virtual clock, driven by a script.
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "flow/host_view.h"
#include "hosts/common/replay_session.h"
#include "hosts/headless/headless.h"
#include "hosts/headless/headless_options.h"
#include "platform/journal.h"
#ifdef CANNONIX_ONLINE_PLAY
#include "hosts/online/game_set_start.h"
#include "hosts/online/online_entry.h"
#endif

namespace {

constexpr int usage_error_code = 3;
// An online set that could not start: the broker, the code, the other machine.
constexpr int online_failure_code = 6;

[[noreturn]] void usage(const std::string& problem) {
  std::fprintf(stderr, "cannonix-headless: %s\n%s", problem.c_str(), headless_usage_text().c_str());
  std::exit(usage_error_code);
}

#ifdef CANNONIX_ONLINE_PLAY
void show_status(const std::string& line) {
  if (!line.empty()) std::fprintf(stderr, "cannonix-headless: %s\n", line.c_str());
}

// What the set cost on the wire, for the measurements (bench/online_kit.sh),
// and its digests on standard output, one a line, for comparing machines
// (bench/online_load.sh): "digest SET ROUND HASH DRAWS", round 0 the set's end.
void tell_what_was_sent() {
  std::fputs(online::online_set_digest_lines().c_str(), stdout);
  std::fflush(stdout);
  std::fprintf(stderr, "cannonix-headless: online: %llu payloads, %llu bytes sent\n",
               static_cast<unsigned long long>(online::online_set_payloads_sent()),
               static_cast<unsigned long long>(online::online_set_bytes_sent()));
}

// Into the set with the friend's machine (or watching it); the settings
// both machines play with come back.
bool start_online(const headless_command_line& line, const std::string& keep_file, host_settings& settings) {
  online::set_start start = online::game_set_start(CANNONIX_VERSION, !line.shared.computer.empty(), line.shared.level);
  start.status = show_status;
  start.keep_file = keep_file;
  std::string failure;
  // Told after this machine has left, its last payload counted.
  std::atexit(tell_what_was_sent);
  headless_set_program_end([] { online::online_set_leave("the program ended"); });
  if (!online::enter_online_set(
          line.online, start, [] { return false; }, false, settings, failure)) {
    std::fprintf(stderr, "cannonix-headless: the online set cannot start: %s\n", failure.c_str());
    return false;
  }
  return true;
}
#endif

}  // namespace

int main(int argc, char** argv) {
  headless_reset();
  const headless_command_line line =
      parse_headless_command_line(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc));
  if (line.help) {
    std::fputs(headless_usage_text().c_str(), stdout);
    return 0;
  }
  if (line.version) {
    std::printf("cannonix-headless %s\n", CANNONIX_VERSION);
    return 0;
  }
  if (!line.problem.empty()) usage(line.problem);

  const shared_options& shared = line.shared;
  if (shared.seed) headless_set_seed(*shared.seed);
  if (shared.clock) {
    const auto& c = *shared.clock;
    headless_set_start_clock(c[0], c[1], c[2], c[3], c[4], c[5]);
  }
  // A replay plays with the sides and level it was recorded with, whatever
  // the line says; an online set with those both machines agreed on.
  if (line.replay_file.empty() && !line.online.any()) {
    if (!shared.computer.empty()) view_choose_computer(shared.computer);
    if (!shared.level.empty()) view_choose_level(shared.level);
  }
  // --no-sound changes nothing here: nothing sounds, and `tones` lists what would.
  headless_set_mouse_installed(shared.mouse);
  headless_set_max_seconds(line.max_seconds);

  // The script file is named from where the harness was started; the files
  // its commands write land in the program's directory.
  if (line.script == "-") {
    headless_read_script_from_stdin();
  } else if (!headless_read_script_file(line.script)) {
    usage("cannot read " + line.script);
  }
  host_settings settings{{"computer", shared.computer}, {"level", shared.level}};
  std::string message;
  if (!line.replay_file.empty()) {
    // The recording's settings, its files and its input; the script only looks on.
    if (!replay_run_from(line.replay_file, shared.directory, settings, message)) {
      std::fprintf(stderr, "cannonix-headless: %s\n", message.c_str());
      return replay_unusable_exit_code;
    }
    if (!apply_recorded_settings(settings, view_choose_computer, view_choose_level)) {
      std::fprintf(stderr, "cannonix-headless: %s: settings this program cannot take\n", line.replay_file.c_str());
      return replay_unusable_exit_code;
    }
  } else {
    if (!line.record_file.empty() &&
        !record_run_into(line.record_file, CANNONIX_VERSION, settings, "cannonix-headless", message)) {
      usage(message);
    }
    if (!shared.directory.empty() && chdir(shared.directory.c_str()) != 0) {
      usage("cannot enter " + shared.directory + ": " + std::strerror(errno));
    }
  }
  if (line.online.any()) {
#ifdef CANNONIX_ONLINE_PLAY
    // When the machines disagree the journal is kept for a bug report:
    // in the --record file, else beside the game's files.
    const std::string keep = line.record_file.empty() ? "cannonix-online.cxr" : line.record_file;
    if (!start_online(line, keep, settings)) return online_failure_code;
    apply_recorded_settings(settings, view_choose_computer, view_choose_level);
#else
    usage("this build has no online play");
#endif
  }

  headless_set_state_writer(view_write_state);
  headless_set_end_when_script_used_up(true);
  headless_keep_tones_for_listings();
  run_program();
}
