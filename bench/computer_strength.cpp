// Strength of the computer's levels: seeded sets of computer against
// computer on the headless machine, for each pairing of levels. Prints the
// share of sets each side won and, per level, how many shots it took to
// put a first shell within reach of the enemy's men.
//
// Usage: computer_strength [--sets N] [--check]
//   N sets per pairing, default 100; --check fails (exit 1) unless sharp
//   beats easy in at least 80% of the sets and fair in more than half.
#include <unistd.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "battle/battle_screen.h"
#include "battle/computer_player.h"
#include "battle/set_flow.h"
#include "console/mouse.h"
#include "core/computer_choice.h"
#include "core/game_state.h"
#include "flow/main_flow.h"
#include "hosts/headless/headless.h"

namespace {

namespace fs = std::filesystem;

struct pairing {
  computer_level stronger;
  computer_level weaker;
};

struct pairing_result {
  int sets = 0;
  int stronger_won = 0;
  int weaker_won = 0;  // the rest were level on rating
  int rounds = 0;
};

void add_tally(computer_tally& sum, const computer_tally& t) {
  sum.rounds += t.rounds;
  sum.shots += t.shots;
  sum.rounds_hit += t.rounds_hit;
  sum.shots_to_first_hit += t.shots_to_first_hit;
}

// One full set between two computers; the stronger level plays player 1 on
// even sets and player 2 on odd ones, so neither side's place counts.
void play_one_set(int index, const pairing& pair, pairing_result& result, std::array<computer_tally, 3>& levels) {
  const int stronger_side = index % 2 == 0 ? 1 : 2;
  headless_reset();
  headless_set_seed(static_cast<std::uint64_t>(index) + 1);
  headless_set_mouse_installed(false);
  headless_set_max_seconds(1e9);
  start_up();
  game.video_mode = 9;
  game.sound_on = false;
  game.game_speed = 99;
  computer_choice.plays = {false, true, true};
  computer_choice.level[stronger_side] = pair.stronger;
  computer_choice.level[3 - stronger_side] = pair.weaker;
  for (int p = 1; p <= 2; ++p) game.player_name[p] = computer_name(computer_choice.level[p]);
  mouse_init();
  setup_battle_screen();

  bool quit_program = false;
  play_set(quit_program);
  fs::remove("Cannonix.Dat");

  ++result.sets;
  result.rounds += game.round_number;
  const int s = game.set_rating[stronger_side];
  const int w = game.set_rating[3 - stronger_side];
  if (s > w) ++result.stronger_won;
  if (w > s) ++result.weaker_won;
  for (int p = 1; p <= 2; ++p) {
    add_tally(levels[static_cast<int>(computer_choice.level[p])], computer_record(p));
  }
}

double share(int part, int whole) { return whole == 0 ? 0 : 100.0 * part / whole; }

}  // namespace

int main(int argc, char** argv) {
  int sets = 100;
  bool check = false;
  for (int i = 1; i < argc; ++i) {
    const std::string option = argv[i];
    if (option == "--sets" && i + 1 < argc) {
      sets = std::atoi(argv[++i]);
    } else if (option == "--check") {
      check = true;
    } else {
      std::fprintf(stderr, "usage: computer_strength [--sets N] [--check]\n");
      return 2;
    }
  }
  if (sets < 1) {
    std::fprintf(stderr, "computer_strength: --sets needs a whole number from 1\n");
    return 2;
  }

  // The sets write their history files; keep them out of the way.
  std::string pattern = (fs::temp_directory_path() / "cannonix-strength-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return 1;
  const fs::path old_directory = fs::current_path();
  fs::current_path(pattern);

  const pairing pairings[] = {
      {computer_level::sharp, computer_level::easy},
      {computer_level::sharp, computer_level::fair},
      {computer_level::fair, computer_level::easy},
  };
  std::array<computer_tally, 3> levels{};
  std::array<double, 3> stronger_share{};
  std::printf("%-15s %5s %12s %12s %6s\n", "pairing", "sets", "first won", "second won", "tied");
  for (std::size_t k = 0; k < std::size(pairings); ++k) {
    const pairing& pair = pairings[k];
    pairing_result result;
    for (int i = 0; i < sets; ++i) play_one_set(i, pair, result, levels);
    stronger_share[k] = share(result.stronger_won, result.sets);
    const std::string name = level_text(pair.stronger) + " v " + level_text(pair.weaker);
    std::printf("%-15s %5d %11.1f%% %11.1f%% %5.1f%%\n", name.c_str(), result.sets,
                share(result.stronger_won, result.sets), share(result.weaker_won, result.sets),
                share(result.sets - result.stronger_won - result.weaker_won, result.sets));
  }

  std::printf("\n%-6s %7s %7s %11s %24s\n", "level", "rounds", "shots", "rounds hit", "mean shots to first hit");
  for (computer_level level : {computer_level::easy, computer_level::fair, computer_level::sharp}) {
    const computer_tally& t = levels[static_cast<int>(level)];
    const double mean = t.rounds_hit == 0 ? 0 : static_cast<double>(t.shots_to_first_hit) / t.rounds_hit;
    std::printf("%-6s %7d %7d %10.1f%% %24.2f\n", level_text(level).c_str(), t.rounds, t.shots,
                share(t.rounds_hit, t.rounds), mean);
  }

  fs::current_path(old_directory);
  fs::remove_all(pattern);
  if (check && (stronger_share[0] < 80 || stronger_share[1] <= 50)) {
    std::printf("\nFAIL: sharp must beat easy in at least 80%% of the sets and fair in more than half\n");
    return 1;
  }
  return 0;
}
