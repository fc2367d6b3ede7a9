// The floor the window host is measured against: a bare SDL2 window of the
// game's size that only waits for events. It paints itself once, repaints
// in another colour at every key press but Enter, and ends when it is
// closed. Enter starts its flight: a 2x2 dot moved through 208 steps 12.5 ms
// apart (a shell's flight at game speed 50), each step updating only the
// rectangle of the dot's old and new places, with one wait a step. What it costs is what
// any SDL2 program costs on this desktop.
#include <SDL.h>

#include <cstdio>

namespace {

constexpr int flight_steps = 208;
constexpr double step_seconds = 0.0125;

Uint32 rgb_of(SDL_Surface* surface, Uint32 rgb) {
  return SDL_MapRGB(surface->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255);
}

void fill(SDL_Window* window, Uint32 rgb) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, rgb_of(surface, rgb));
  SDL_UpdateWindowSurface(window);
}

double seconds_now() {
  return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

}  // namespace

// One step of the flight, a function of its own: the kit puts a user probe
// on it, as on the game's step, so that the probe's cost falls on both.
extern "C" __attribute__((noinline)) void floor_step(int k) { asm volatile("" : : "r"(k)); }

namespace {

// The flight: head drawn, the step's wait, the head turned into trail.
// Returns false when the window was closed meanwhile.
bool fly(SDL_Window* window) {
  SDL_Rect last{0, 0, 0, 0};
  const double start = seconds_now();
  for (int k = 0; k < flight_steps; ++k) {
    floor_step(k);
    SDL_Surface* surface = SDL_GetWindowSurface(window);
    if (surface == nullptr) return true;
    SDL_Rect area = SDL_Rect{20 + k * 29 / 10, 400 - k * 26 / 10 + k * k / 80, 2, 2};
    SDL_FillRect(surface, &area, rgb_of(surface, 0xFFFF55));
    if (last.w > 0) {
      SDL_FillRect(surface, &last, rgb_of(surface, 0x55FFFF));  // the trail
      SDL_Rect both;
      SDL_UnionRect(&area, &last, &both);
      last = area;
      area = both;
    } else {
      last = area;
    }
    SDL_UpdateWindowSurfaceRects(window, &area, 1);
    // Each step is due a fixed time after the one before, as the game's.
    const double due = start + (k + 1) * step_seconds;
    for (;;) {
      SDL_Event event;
      while (SDL_PollEvent(&event)) {
        if (event.type == SDL_QUIT) return false;
      }
      const double remaining = due - seconds_now();
      if (remaining <= 0) break;
      SDL_WaitEventTimeout(nullptr, static_cast<int>(remaining * 1000) + 1);
    }
  }
  return true;
}

}  // namespace

int main(int, char**) {
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_OVERRIDE);
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    std::fprintf(stderr, "floor_window: %s\n", SDL_GetError());
    return 1;
  }
  SDL_Window* window =
      SDL_CreateWindow("Floor", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 640, 480, SDL_WINDOW_RESIZABLE);
  if (window == nullptr) return 1;
  const Uint32 colours[2] = {0x0000AA, 0xAAAAAA};
  int shown = 0;
  fill(window, colours[shown]);
  SDL_Event event;
  while (SDL_WaitEvent(&event)) {
    if (event.type == SDL_QUIT) break;
    if (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_RETURN) {
      if (!fly(window)) break;
    } else if (event.type == SDL_KEYDOWN) {
      shown ^= 1;
      fill(window, colours[shown]);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      fill(window, colours[shown]);
    }
  }
  SDL_Quit();
  return 0;
}
