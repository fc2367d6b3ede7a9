// SDL's virtual game controller for the gamepad tests: a pad of the
// standard layout, as a driver would announce it.
#pragma once

#include <SDL.h>

// Plugs the pad in; its device index, or -1 with SDL_GetError() saying why.
inline int plug_in_virtual_pad() {
  SDL_VirtualJoystickDesc desc{};
  desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
  desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
  desc.naxes = SDL_CONTROLLER_AXIS_MAX;
  desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
  desc.name = "Cannonix test pad";
  return SDL_JoystickAttachVirtualEx(&desc);
}
