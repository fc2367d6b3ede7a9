// What the hosts pay per frame and the battle per scene: rendering the
// indexed picture to RGB (all of it, or only what a flight step changed),
// and building and drawing a whole battlefield.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "battle/scene.h"
#include "core/game_state.h"
#include "flow/main_flow.h"
#include "hosts/common/window_canvas.h"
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

// A present during a flight: the shell's head and the trail point before it
// changed; the host renders only that area into the frame it keeps.
void present_flight_step(benchmark::State& state) {
  prepare_battlefield(12);
  build_scene();
  std::vector<std::uint32_t> pixels;
  render_frame_area(pixels, take_changed_area(), true);
  double x = 100;
  for (auto _ : state) {
    pset(x, 500, 14);
    pset(x - 2, 498, 4);
    x = x < 900 ? x + 2 : 100;
    render_frame_area(pixels, take_changed_area(), true);
    benchmark::DoNotOptimize(pixels.data());
  }
}
BENCHMARK(present_flight_step);

void build_vga_scene(benchmark::State& state) {
  prepare_battlefield(12);
  for (auto _ : state) build_scene();
}
BENCHMARK(build_vga_scene)->Unit(benchmark::kMillisecond);

// A whole window painted from a VGA frame (a flash repaints it all): at a
// whole multiple, and at sizes that need the smooth step.
void paint_whole_window(benchmark::State& state) {
  prepare_battlefield(12);
  build_scene();
  std::vector<std::uint32_t> pixels;
  render_frame(pixels, true);
  window_canvas canvas;
  canvas_resize(canvas, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
  const pixel_rect all{0, 0, canvas.width, canvas.height};
  for (auto _ : state) {
    canvas_paint(canvas, all, pixels, 640, 480);
    benchmark::DoNotOptimize(canvas.pixels.data());
  }
}
BENCHMARK(paint_whole_window)->Args({1280, 960})->Args({1100, 900})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
