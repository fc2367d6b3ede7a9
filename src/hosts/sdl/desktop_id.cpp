/*
 * Sets SDL's two window-class variables without overwriting ones already set.
 */
#include "hosts/sdl/desktop_id.h"

#include <cstdlib>

void set_window_class() {
  setenv("SDL_VIDEO_X11_WMCLASS", CANNONIX_DESKTOP_ID, 0);
  setenv("SDL_VIDEO_WAYLAND_WMCLASS", CANNONIX_DESKTOP_ID, 0);
}
