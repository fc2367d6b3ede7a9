// Whole sets of 10 rounds through cannonix-headless, as a bot plays them:
// the time of one set with 10, 1 000 and 30 000 players in the history, and
// the peak memory after 20 and 1 000 sets in one run. The key presses of a
// set are found once by a driver that looks at each screen through a pipe;
// the timed runs replay them from a script file, so that only the program
// is measured.
#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The harness built with this benchmark, or another one named in
// CANNONIX_HEADLESS (to compare two builds).
const char* headless_path() {
  const char* chosen = std::getenv("CANNONIX_HEADLESS");
  return chosen != nullptr && *chosen != '\0' ? chosen : CANNONIX_HEADLESS_PATH;
}

fs::path scratch_dir(const std::string& name) {
  fs::path dir = fs::temp_directory_path() / ("cannonix_bench_" + std::to_string(getpid())) / name;
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A history of `count` players, ranked, none of them the bot's two.
std::string history_of(int count) {
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(count) * 18);
  auto put16 = [&bytes](int v) {
    bytes += static_cast<char>(v & 255);
    bytes += static_cast<char>((v >> 8) & 255);
  };
  for (int i = 0; i < count; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "P%07d  ", i + 1);
    bytes.append(name, 10);
    put16(10 + i % 50);
    put16(i % 10);
    put16(90 - i * 80 / count);
    put16(95 - i * 80 / count);
  }
  return bytes;
}

struct child_process {
  pid_t pid = -1;
  std::FILE* to = nullptr;
  std::FILE* from = nullptr;
};

child_process start_headless(const fs::path& dir, const std::string& script) {
  int in[2], out[2];
  if (pipe(in) != 0 || pipe(out) != 0) std::abort();
  child_process child;
  child.pid = fork();
  if (child.pid == 0) {
    dup2(in[0], 0);
    dup2(out[1], 1);
    close(in[1]);
    close(out[0]);
    execl(headless_path(), headless_path(), "--seed", "7", "--max-seconds", "1e9", "--dir", dir.c_str(), script.c_str(),
          static_cast<char*>(nullptr));
    _exit(127);
  }
  close(in[0]);
  close(out[1]);
  child.to = fdopen(in[1], "w");
  child.from = fdopen(out[0], "r");
  return child;
}

// Waits for the program's end; its peak memory in kB.
long finish(child_process& child) {
  if (child.to != nullptr) std::fclose(child.to);
  char buffer[256];
  while (child.from != nullptr && std::fgets(buffer, sizeof buffer, child.from) != nullptr) {
  }
  if (child.from != nullptr) std::fclose(child.from);
  int status = 0;
  rusage usage{};
  wait4(child.pid, &status, 0, &usage);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "cannonix-headless ended with status %d\n", status);
    std::exit(1);
  }
  return usage.ru_maxrss;
}

// Plays `sets` sets through the pipe, answering what each screen asks, and
// returns the input commands it gave.
std::vector<std::string> drive_sets(int sets, int history_records) {
  const fs::path dir = scratch_dir("drive");
  std::ofstream(dir / "Cannonix.Dat", std::ios::binary) << history_of(history_records);
  child_process game = start_headless(dir, "-");
  std::vector<std::string> given;
  auto send = [&](const std::string& command) {
    given.push_back(command);
    std::fprintf(game.to, "%s\n", command.c_str());
  };
  int names = 0, looks = 0;
  for (;;) {
    std::fprintf(game.to, "text %s/screen.txt\necho looked %d\n", dir.c_str(), ++looks);
    std::fflush(game.to);
    char line[256];
    if (std::fgets(line, sizeof line, game.from) == nullptr) {
      std::fprintf(stderr, "the driven game stopped answering\n");
      std::exit(1);
    }
    const std::string screen = read_file(dir / "screen.txt");
    auto shows = [&screen](const char* text) { return screen.find(text) != std::string::npos; };
    if (shows("Press any key to continue") && names == 0) {
      send("key Space");
    } else if (shows("Game Configuration")) {
      send("key Enter");
    } else if (shows("Would you like to see the scoresheet?")) {
      send("key n");
    } else if (shows("Player One") && names < 2) {
      send(names++ == 0 ? "type Alice" : "type Bob");
      send("key Enter");
    } else if (shows("Do you want to see the players' rankings?")) {
      send("key n");
    } else if (shows("Another round? y/n")) {
      send("key y");
    } else if (shows("Do you wish to play another set of 10 games?")) {
      if (--sets == 0) {
        send("key n");
        break;
      }
      send("key y");
    } else if (shows("Press any key")) {
      send("key Space");
    } else {
      send("key Enter");
    }
  }
  finish(game);
  return given;
}

fs::path script_for(int sets) {
  static std::map<int, fs::path> made;
  if (auto found = made.find(sets); found != made.end()) return found->second;
  const fs::path path = scratch_dir("script" + std::to_string(sets)) / "sets.script";
  std::ofstream out(path);
  for (const std::string& command : drive_sets(sets, 10)) out << command << '\n';
  return made[sets] = path;
}

long play_script(const fs::path& script, const std::string& history) {
  const fs::path dir = scratch_dir("play");
  std::ofstream(dir / "Cannonix.Dat", std::ios::binary) << history;
  child_process game = start_headless(dir, script.string());
  return finish(game);
}

void headless_set(benchmark::State& state) {
  const fs::path script = script_for(1);
  const std::string history = history_of(static_cast<int>(state.range(0)));
  for (auto _ : state) play_script(script, history);
  state.SetLabel("ms per 10-round set, process included");
}
BENCHMARK(headless_set)->Arg(10)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond)->UseRealTime();

void headless_sets_memory(benchmark::State& state) {
  const fs::path script = script_for(static_cast<int>(state.range(0)));
  const std::string history = history_of(10);
  long peak_kb = 0;
  for (auto _ : state) peak_kb = play_script(script, history);
  state.counters["peak_rss_MB"] = static_cast<double>(peak_kb) / 1024;
}
BENCHMARK(headless_sets_memory)
    ->Arg(2)
    ->Arg(20)
    ->Arg(100)
    ->Arg(1000)
    ->Iterations(1)
    ->Unit(benchmark::kSecond)
    ->UseRealTime();

}  // namespace
