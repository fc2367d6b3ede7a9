#include "battle/computer_player.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

#include "battle/aim_model.h"
#include "battle/shell_flight.h"
#include "console/events.h"
#include "console/keys.h"
#include "core/computer_choice.h"
#include "core/game_state.h"
#include "core/numbers.h"
#include "platform/devices.h"

namespace {

// The pace of a person at the keys, in seconds: a look at the field first,
// a held arrow key that starts slowly and then repeats, a last look before
// firing.
constexpr double look_pause = 0.8;
constexpr double switch_pause = 0.3;
constexpr double repeat_delay = 0.25;
constexpr double repeat_interval = 0.05;
constexpr double fire_pause = 0.6;
// The longest stretch of waiting before the human's keys are looked at.
constexpr double key_check_interval = 0.1;

// An impact this close (rounded, as the game rounds) kills the enemy's men.
constexpr int enemy_gun_radius = 10;

struct planned_key {
  int code;
  double pause_before;
};

struct computer_mind {
  aim_dice dice;
  std::array<aim_memory, 3> memory;
  std::array<computer_tally, 3> tally;
  std::array<bool, 3> hit_this_round{};
  std::vector<planned_key> keys;
  std::size_t next_key = 0;
  aim_choice aim{};
};

computer_mind mind;

// A run of presses of one key, paced like a key held down.
void add_run(int code, int presses, double first_pause) {
  for (int i = 0; i < presses; ++i) {
    mind.keys.push_back({code, i == 0 ? first_pause : i == 1 ? repeat_delay : repeat_interval});
  }
}

// From where the gun stands to the chosen aim. The turn starts with the
// angle selected; Down selects the speed.
void plan_keys(int p, const aim_choice& aim) {
  mind.keys.clear();
  mind.next_key = 0;
  const int angle_steps = aim.angle - game.angle[p];
  const int speed_steps = aim.speed - game.speed[p];
  double pause = look_pause;
  if (angle_steps != 0) {
    add_run(angle_steps > 0 ? key::right : key::left, std::abs(angle_steps), pause);
    pause = switch_pause;
  }
  if (speed_steps != 0) {
    mind.keys.push_back({key::down, pause});
    add_run(speed_steps > 0 ? key::right : key::left, std::abs(speed_steps), switch_pause);
    pause = fire_pause;
  }
  mind.keys.push_back({key::enter, mind.keys.empty() ? look_pause + fire_pause : fire_pause});
}

battlefield_view view_of(int p) {
  battlefield_view view;
  view.player = p;
  view.gun_x = game.gun_x;
  view.gun_y = game.gun_y;
  view.wind = game.wind;
  view.terrain = &game.terrain;
  view.angle = game.angle[p];
  view.speed = game.speed[p];
  return view;
}

void set_key_event(int code) {
  game.event_buttons = 0;
  game.key_text = std::string(1, static_cast<char>(code));
  game.key_code = code;
}

// Keys the human typed: Esc and F2 (or "<", which the game cannot tell from
// F2) act, the rest are lost.
bool human_key_acts() {
  while (key_offered()) {
    const std::string key = read_key();
    const int code = key.size() >= 2 ? static_cast<unsigned char>(key[1]) : static_cast<unsigned char>(key[0]);
    if (code == key::escape || code == key::f2) {
      set_key_event(code);
      return true;
    }
  }
  return false;
}

// Waits through the game's own delay, looking at the keyboard between slices.
bool pause_unless_interrupted(double seconds) {
  if (human_key_acts()) return true;
  while (seconds > 0) {
    const double slice = std::min(seconds, key_check_interval);
    delay(slice);
    seconds -= slice;
    if (human_key_acts()) return true;
  }
  return false;
}

// The shot goes off now: remember where it comes down, as the player sees it.
void remember_shot(int p) {
  const flight_path_end end = trace_flight();
  const int e = 3 - p;
  aim_memory& memory = mind.memory[p];
  computer_tally& tally = mind.tally[p];
  if (memory.shots.empty()) ++tally.rounds;
  ++tally.shots;
  memory.shots.push_back({game.angle[p], game.speed[p], mind.aim.hitting_speed, end.x});
  const bool on_field = end.x >= 4 && end.x <= 996;
  const bool hit = on_field && round_even(std::fabs(end.x - game.gun_x[e])) < enemy_gun_radius;
  if (hit && !mind.hit_this_round[p]) {
    mind.hit_this_round[p] = true;
    ++tally.rounds_hit;
    tally.shots_to_first_hit += static_cast<int>(memory.shots.size());
  }
}

}  // namespace

void seed_computer_players(std::uint64_t seed) {
  mind = computer_mind{};
  // Apart from the game's own stream, which starts from the same seed.
  mind.dice = dice_from_seed(seed ^ 0x636F6D7075746572ull);
}

void computer_round_begins() {
  for (int p = 1; p <= 2; ++p) mind.memory[p] = aim_memory{};
  mind.hit_this_round = {};
}

void computer_turn_begins() {
  const int p = game.current_player;
  // Keys typed before the turn (during the last flight) are gone, as for a person.
  flush_keyboard();
  const computer_level level = computer_choice.level[p];
  mind.aim = choose_aim(view_of(p), mind.memory[p], traits_of(level), mind.dice);
  plan_keys(p, mind.aim);
}

void computer_press_key() {
  // The plan ends with Enter, after which the turn is over; should the turn
  // ask again, the computer fires.
  const planned_key next = mind.next_key < mind.keys.size() ? mind.keys[mind.next_key] : planned_key{key::enter, 0};
  if (pause_unless_interrupted(next.pause_before)) return;
  ++mind.next_key;
  if (next.code == key::enter) remember_shot(game.current_player);
  set_key_event(next.code);
}

const computer_tally& computer_record(int player) { return mind.tally[player]; }
