#include "battle/aim_model.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

#include "core/numbers.h"

namespace {

// A shot the model puts this close (in world units) is as good as the grid of
// whole degrees and speeds allows: one step of speed moves the shell 3 to 5 units.
constexpr double fine_miss = 2.0;
// Never a shot that the model brings down this close to its own gun.
constexpr double own_gun_margin = 15;

std::uint64_t next_word(aim_dice& dice) {
  std::uint64_t z = (dice.state += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

int direction(const battlefield_view& view) { return view.player == 1 ? 1 : -1; }
int enemy_of(const battlefield_view& view) { return 3 - view.player; }

// Distance travelled toward the enemy: negative behind the gun.
double reach_of(const battlefield_view& view, double x) { return (x - view.gun_x[view.player]) * direction(view); }

double target_reach(const battlefield_view& view) { return reach_of(view, view.gun_x[enemy_of(view)]); }

double model_reach(const battlefield_view& view, int angle, int speed) {
  return reach_of(view, predicted_impact_x(view, angle, speed));
}

struct solution {
  int speed;
  double miss;  // model reach minus the enemy's distance
};

// The whole speed whose shot the model brings down nearest the enemy gun at
// this angle. The shell goes further the faster it leaves, so halving the
// range of speeds finds where it passes the gun.
solution solve_speed(const battlefield_view& view, int angle) {
  const double target = target_reach(view);
  int low = lowest_aim_speed;
  int high = highest_aim_speed;
  const double low_reach = model_reach(view, angle, low);
  const double high_reach = model_reach(view, angle, high);
  if (high_reach < target) return {high, high_reach - target};
  if (low_reach >= target) return {low, low_reach - target};
  double reach_low = low_reach;
  double reach_high = high_reach;
  while (high - low > 1) {
    const int middle = (low + high) / 2;
    const double reach = model_reach(view, angle, middle);
    if (reach < target) {
      low = middle;
      reach_low = reach;
    } else {
      high = middle;
      reach_high = reach;
    }
  }
  if (target - reach_low < reach_high - target) return {low, reach_low - target};
  return {high, reach_high - target};
}

int clamp_angle(int angle) { return std::clamp(angle, lowest_aim_angle, highest_aim_angle); }

// Angles in the order a person would try them: the one set now, then one
// degree either way, two, and so on, within `reach` degrees.
std::vector<int> angles_near(int angle, int reach) {
  std::vector<int> angles;
  const int centre = clamp_angle(angle);
  angles.push_back(centre);
  for (int d = 1; d <= reach; ++d) {
    for (int a : {centre - d, centre + d}) {
      if (a >= lowest_aim_angle && a <= highest_aim_angle) angles.push_back(a);
    }
  }
  return angles;
}

struct aimed {
  int angle;
  solution best;
};

// The first angle (nearest the gun's) with a fine solution; failing that
// the angle whose solution misses least.
aimed nearest_good_angle(const battlefield_view& view, const std::vector<int>& angles) {
  std::optional<aimed> best;
  for (int angle : angles) {
    const solution s = solve_speed(view, angle);
    if (std::fabs(s.miss) <= fine_miss) return {angle, s};
    if (!best || std::fabs(s.miss) < std::fabs(best->best.miss)) best = aimed{angle, s};
  }
  return *best;
}

// The angle whose solution misses least; the nearer angle on a tie.
aimed finest_angle(const battlefield_view& view, const std::vector<int>& angles) {
  std::optional<aimed> best;
  for (int angle : angles) {
    const solution s = solve_speed(view, angle);
    if (!best || std::fabs(s.miss) < std::fabs(best->best.miss)) best = aimed{angle, s};
  }
  return *best;
}

// The speeds at this angle known to fall short and to carry too far: the
// next shot goes between them.
struct bracket {
  int short_of = lowest_aim_speed - 1;
  int beyond = highest_aim_speed + 1;
  bool open() const { return beyond - short_of >= 2; }
};

bracket bracket_at(const battlefield_view& view, const aim_memory& memory, int angle) {
  const double target = target_reach(view);
  bracket b;
  for (const fired_shot& shot : memory.shots) {
    if (shot.angle != angle) continue;
    const double reach = reach_of(view, shot.impact_x);
    if (reach < target) b.short_of = std::max(b.short_of, shot.speed);
    if (reach > target) b.beyond = std::min(b.beyond, shot.speed);
  }
  return b;
}

int speed_with_error(int hitting_speed, double error) {
  const long speed = round_even(hitting_speed * (1 + error));
  return static_cast<int>(std::clamp<long>(speed, lowest_aim_speed, highest_aim_speed));
}

}  // namespace

aim_dice dice_from_seed(std::uint64_t seed) { return aim_dice{seed}; }

double roll_uniform(aim_dice& dice) { return static_cast<double>(next_word(dice) >> 11) * 0x1.0p-53; }

double roll_normal(aim_dice& dice) {
  // Twelve uniforms less six: close enough to a bell curve, and the same
  // numbers on every machine.
  double sum = 0;
  for (int i = 0; i < 12; ++i) sum += roll_uniform(dice);
  return sum - 6;
}

aim_traits traits_of(computer_level level) {
  switch (level) {
    case computer_level::easy: return {0.20, 0.035, 0.2, 1.6, 0};
    case computer_level::sharp: return {0.03, 0.004, 0.8, 1.0, 2};
    default: return {0.07, 0.012, 0.5, 0.9, 1};
  }
}

float predicted_impact_x(const battlefield_view& view, int angle, int speed) {
  shot_setup shot;
  shot.player = view.player;
  shot.angle = angle;
  shot.speed = speed;
  shot.gun_x = view.gun_x[view.player];
  shot.gun_y = view.gun_y[view.player];
  shot.wind = view.wind;
  return trace_path(shot, *view.terrain).x;
}

aim_choice choose_aim(const battlefield_view& view, aim_memory& memory, const aim_traits& traits, aim_dice& dice) {
  aimed aim{};
  if (memory.shots.empty()) {
    // The first shot of the round: an angle close to the gun's, and a
    // misjudgment of the whole situation that later shots work off.
    memory.error = traits.misjudgment * roll_normal(dice);
    aim = nearest_good_angle(view, angles_near(view.angle, highest_aim_angle - lowest_aim_angle));
  } else {
    // Where the last shell fell tells how far off the hand was: put part of
    // that right (too much, for an unsteady hand).
    const fired_shot& last = memory.shots.back();
    const double seen_error = static_cast<double>(last.speed) / last.hitting_speed - 1;
    const double gain = traits.least_gain + (traits.most_gain - traits.least_gain) * roll_uniform(dice);
    memory.error = seen_error * (1 - gain);
    aim = finest_angle(view, angles_near(last.angle, traits.angle_reach));
  }

  int speed = speed_with_error(aim.best.speed, memory.error + traits.tremor * roll_normal(dice));

  // Bracketing: never again a speed already seen to fall short or carry too
  // far at this angle. With no whole speed left between the two, a degree
  // more or less opens a new bracket.
  bracket b = bracket_at(view, memory, aim.angle);
  if (!b.open()) {
    const aimed lower = {aim.angle - 1, solve_speed(view, aim.angle - 1)};
    const aimed higher = {aim.angle + 1, solve_speed(view, aim.angle + 1)};
    const bool lower_usable = lower.angle >= lowest_aim_angle;
    const bool higher_usable = higher.angle <= highest_aim_angle;
    if (!higher_usable || (lower_usable && std::fabs(lower.best.miss) <= std::fabs(higher.best.miss))) {
      aim = lower;
    } else {
      aim = higher;
    }
    speed = speed_with_error(aim.best.speed, traits.tremor * roll_normal(dice));
    b = bracket_at(view, memory, aim.angle);
  }
  if (b.open() && (speed <= b.short_of || speed >= b.beyond)) {
    const int low = std::max(b.short_of, lowest_aim_speed - 1);
    const int high = std::min(b.beyond, highest_aim_speed + 1);
    speed = std::clamp((low + high) / 2, lowest_aim_speed, highest_aim_speed);
  }

  // Nobody fires a shot they can see coming down on their own gun.
  if (std::fabs(model_reach(view, aim.angle, speed)) < own_gun_margin) speed = aim.best.speed;

  return {aim.angle, speed, aim.best.speed};
}
