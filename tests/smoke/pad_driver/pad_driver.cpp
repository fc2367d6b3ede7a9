// The whole window host, played with SDL's virtual game controller: this
// program is the window host (its main renamed at build time) with a
// player beside it, a thread that plugs a pad in once the game runs and
// plays the front screens and one turn with it. Names are typed as
// keyboard events, as a player with a pad types them. When the program
// ends, the game's state goes to the file named by CANNONIX_PAD_STATE.
#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>

#include "flow/state_dump.h"
#include "support/virtual_pad.h"

int cannonix_window_main(int argc, char** argv);

namespace {

// Time for a screen to be drawn and wait for its input: every wait of the
// game empties the keyboard buffer first, so a key must not come early.
constexpr auto screen_time = std::chrono::milliseconds(700);

SDL_Joystick* pad = nullptr;

void pause(std::chrono::milliseconds time = screen_time) { std::this_thread::sleep_for(time); }

void press(SDL_GameControllerButton button, int times = 1) {
  for (int i = 0; i < times; ++i) {
    SDL_JoystickSetVirtualButton(pad, button, 1);
    pause(std::chrono::milliseconds(60));
    SDL_JoystickSetVirtualButton(pad, button, 0);
    pause(std::chrono::milliseconds(60));
  }
  pause();
}

void type_on_the_keyboard(const char* name) {
  SDL_Event text{};
  text.type = SDL_TEXTINPUT;
  std::strncpy(text.text.text, name, sizeof text.text.text - 1);
  SDL_PushEvent(&text);
  SDL_Event enter{};
  enter.type = SDL_KEYDOWN;
  enter.key.keysym.sym = SDLK_RETURN;
  enter.key.keysym.scancode = SDL_SCANCODE_RETURN;
  SDL_PushEvent(&enter);
  pause();
}

void play() {
  pause(std::chrono::milliseconds(1500));  // the window is open and the title shown
  const int index = plug_in_virtual_pad();
  pad = index >= 0 ? SDL_JoystickOpen(index) : nullptr;
  if (pad == nullptr) {
    std::fprintf(stderr, "pad_driver: no virtual pad: %s\n", SDL_GetError());
    std::_Exit(3);
  }
  pause();
  press(SDL_CONTROLLER_BUTTON_A);  // title: any key
  press(SDL_CONTROLLER_BUTTON_A);  // configuration: Enter accepts and writes it
  type_on_the_keyboard("Ann");
  type_on_the_keyboard("Ben");
  press(SDL_CONTROLLER_BUTTON_DPAD_LEFT, 3);   // angle 72
  press(SDL_CONTROLLER_BUTTON_DPAD_DOWN);      // the speed
  press(SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 2);  // speed 302
  press(SDL_CONTROLLER_BUTTON_RIGHTSHOULDER);  // game speed 51
  press(SDL_CONTROLLER_BUTTON_A);              // fire
  pause(std::chrono::milliseconds(4000));      // the shell's flight
  press(SDL_CONTROLLER_BUTTON_B);              // Esc ends the set
  // "Do you wish to play another set?": B answers n and the program ends.
  SDL_JoystickSetVirtualButton(pad, SDL_CONTROLLER_BUTTON_B, 1);
}

void dump_state() {
  const char* path = std::getenv("CANNONIX_PAD_STATE");
  if (path == nullptr) return;
  if (std::FILE* out = std::fopen(path, "w")) {
    write_state_dump(out);
    std::fclose(out);
  }
}

}  // namespace

int main(int argc, char** argv) {
  std::atexit(dump_state);
  std::thread(play).detach();
  return cannonix_window_main(argc, argv);
}
