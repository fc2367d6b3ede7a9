// What the hosts pay per frame and the battle per scene: rendering the
// indexed picture to RGB, and building and drawing a whole battlefield.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "battle/scene.h"
#include "core/game_state.h"
#include "flow/main_flow.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

void prepare_battlefield(int mode) {
  headless_reset();
  start_up();
  set_graphics_mode(mode);
  set_viewport(10, mode == 9 ? 71 : 81, 630, mode == 9 ? 348 : 478, 0, 8);
  set_world(0, 0, 1000, 1000);
  game.video_mode = mode;
  game.moon_shadow_step = mode == 9 ? 4.0f : 4.5f;
  game.round_number = 1;
}

void render_text_frame(benchmark::State& state) {
  headless_reset();
  start_up();
  std::vector<std::uint32_t> pixels;
  for (auto _ : state) {
    render_frame(pixels, true);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(render_text_frame);

void render_vga_frame(benchmark::State& state) {
  prepare_battlefield(12);
  build_scene();
  std::vector<std::uint32_t> pixels;
  for (auto _ : state) {
    render_frame(pixels, true);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(render_vga_frame);

void build_vga_scene(benchmark::State& state) {
  prepare_battlefield(12);
  for (auto _ : state) build_scene();
}
BENCHMARK(build_vga_scene)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
