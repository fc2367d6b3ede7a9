// The floor the window host is measured against: a bare SDL2 window of the
// game's size that only waits for events. It paints itself once, repaints
// in another colour at every key press, and ends when it is closed. What it
// costs is what any SDL2 program costs on this desktop.
#include <SDL.h>

#include <cstdio>

namespace {

void fill(SDL_Window* window, Uint32 rgb) {
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (surface == nullptr) return;
  SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, rgb >> 16, (rgb >> 8) & 255, rgb & 255));
  SDL_UpdateWindowSurface(window);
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
    if (event.type == SDL_KEYDOWN) {
      shown ^= 1;
      fill(window, colours[shown]);
    } else if (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_EXPOSED) {
      fill(window, colours[shown]);
    }
  }
  SDL_Quit();
  return 0;
}
