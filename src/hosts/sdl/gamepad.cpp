#include "hosts/sdl/gamepad.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "flow/host_view.h"
#include "hosts/sdl/gamepad_mapping.h"
#include "platform/machine.h"

namespace {

constexpr double poll_interval = 0.01;  // seconds between looks at an open pad

struct open_pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  std::array<int, 2> stick{};  // the left stick's held direction, x then y
};

struct held_input {
  SDL_JoystickID pad = -1;
  SDL_GameControllerButton button = SDL_CONTROLLER_BUTTON_INVALID;
  double next_repeat = 0;
};

bool started = false;
std::vector<open_pad> pads;
std::vector<held_input> held;

bool push(SDL_GameControllerButton button) {
  const pad_key key = key_of_button(button, view_waiting().what);
  return key.push && keyboard_push(key.character, key.scan_code);
}

bool press(SDL_JoystickID pad, SDL_GameControllerButton button, double now) {
  if (button_repeats(button)) held.push_back(held_input{pad, button, now + pad_repeat_delay});
  return push(button);
}

void release(SDL_JoystickID pad, SDL_GameControllerButton button) {
  std::erase_if(held, [&](const held_input& h) { return h.pad == pad && h.button == button; });
}

void open(int device_index) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (const open_pad& pad : pads) {
    if (pad.id == id) return;  // announced twice: at the start and by its own event
  }
  if (SDL_GameController* controller = SDL_GameControllerOpen(device_index))
    pads.push_back(open_pad{controller, id, {}});
}

void close(SDL_JoystickID id) {
  std::erase_if(held, [&](const held_input& h) { return h.pad == id; });
  std::erase_if(pads, [&](const open_pad& pad) {
    if (pad.id != id) return false;
    SDL_GameControllerClose(pad.controller);
    return true;
  });
}

bool stick_moved(const SDL_ControllerAxisEvent& motion, double now) {
  if (motion.axis != SDL_CONTROLLER_AXIS_LEFTX && motion.axis != SDL_CONTROLLER_AXIS_LEFTY) return false;
  const auto axis = static_cast<SDL_GameControllerAxis>(motion.axis);
  for (open_pad& pad : pads) {
    if (pad.id != motion.which) continue;
    int& held_direction = pad.stick[axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1];
    const int direction = stick_direction(motion.value, held_direction);
    if (direction == held_direction) return false;
    if (held_direction != 0) release(pad.id, stick_button(axis, held_direction));
    held_direction = direction;
    return direction != 0 && press(pad.id, stick_button(axis, direction), now);
  }
  return false;
}

}  // namespace

void gamepad_start() {
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void gamepad_poll() {
  if (started) SDL_GameControllerUpdate();
}

bool gamepad_handle(const SDL_Event& event, double now) {
  switch (event.type) {
    case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return false;
    case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); return false;
    case SDL_CONTROLLERBUTTONDOWN:
      return press(event.cbutton.which, static_cast<SDL_GameControllerButton>(event.cbutton.button), now);
    case SDL_CONTROLLERBUTTONUP:
      release(event.cbutton.which, static_cast<SDL_GameControllerButton>(event.cbutton.button));
      return false;
    case SDL_CONTROLLERAXISMOTION: return stick_moved(event.caxis, now);
    default: return false;
  }
}

bool gamepad_repeat(double now) {
  bool pushed = false;
  for (held_input& h : held) {
    if (h.next_repeat > now) continue;
    pushed = push(h.button) || pushed;
    // Woken late (a long wait of the program): the repeats go on from now
    // instead of coming in a burst.
    h.next_repeat =
        now - h.next_repeat > pad_repeat_interval ? now + pad_repeat_interval : h.next_repeat + pad_repeat_interval;
  }
  return pushed;
}

double gamepad_next_due(double now) {
  double due = pads.empty() ? std::numeric_limits<double>::infinity() : now + poll_interval;
  for (const held_input& h : held) due = std::min(due, h.next_repeat);
  return due;
}

int gamepad_count() { return static_cast<int>(pads.size()); }

void gamepad_stop() {
  held.clear();
  for (const open_pad& pad : pads) SDL_GameControllerClose(pad.controller);
  pads.clear();
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started = false;
}
