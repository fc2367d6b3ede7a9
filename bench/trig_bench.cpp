// What the portable sine and cosine cost against the C library's, over the
// arguments the game gives them: the launch's and the hills' flanks'.
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "support/trig_sweep.h"

namespace {

const std::vector<double>& flank_arguments() {
  static const std::vector<double> arguments = [] {
    std::vector<double> all;
    for_each_flank_argument([&](double x, bool game_asks) {
      if (game_asks) all.push_back(x);
    });
    return all;
  }();
  return arguments;
}

template <double (*function)(double)>
void over_the_flanks(benchmark::State& state) {
  const std::vector<double>& arguments = flank_arguments();
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(function(arguments[i]));
    i = i + 1 == arguments.size() ? 0 : i + 1;
  }
}

double library_sin(double x) { return std::sin(x); }
double library_cos(double x) { return std::cos(x); }

}  // namespace

BENCHMARK(over_the_flanks<portable_cos>)->Name("portable_cos");
BENCHMARK(over_the_flanks<library_cos>)->Name("library_cos");
BENCHMARK(over_the_flanks<portable_sin>)->Name("portable_sin");
BENCHMARK(over_the_flanks<library_sin>)->Name("library_sin");
