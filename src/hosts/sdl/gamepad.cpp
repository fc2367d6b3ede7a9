/*
 * Turns SDL controller events into keys in the keyboard buffer. gamepad_handle() sends buttons and
 * stick movements through press(), which records the hold and pushes the key at once;
 * gamepad_repeat() later pushes again what the record says is due. The open pads, the holds and
 * the started flag are shared by these functions. Call gamepad_start() first, then poll, handle
 * and repeat from the host's loop, sleeping no longer than gamepad_next_due() allows.
 */
#include "hosts/sdl/gamepad.h"

#include <algorithm>
#include <array>
#include <limits>
#include <vector>

#include "flow/host_view.h"
#include "platform/machine.h"

namespace {

constexpr double poll_interval = 0.01;  // seconds between looks at an open pad

struct open_pad {
  SDL_GameController* controller = nullptr;
  SDL_JoystickID id = -1;
  // Each entry is -1, 0 or 1, and 0 means the axis is not held.
  std::array<int, 2> stick{};  // the left stick's held direction, x then y
};

bool started = false;
std::vector<open_pad> pads;
pad_holds held;

// The key is looked up at each push, so a held button follows a change in what the game is waiting
// for. False when the button has no key or the buffer does not take it.
bool push(pad_button button) {
  const pad_key key = key_of_button(button, view_waiting().what == game_wait::yes_no);
  return key.push && keyboard_push(key.character, key.scan_code);
}

bool press(SDL_JoystickID pad, pad_button button, double now) {
  // The hold is recorded whether or not the push succeeds.
  held.press(pad, button, now);
  return push(button);
}

void release(SDL_JoystickID pad, pad_button button) { held.release(pad, button); }

// A device index can change as pads come and go, so the pad is remembered by its instance id.
void open(int device_index) {
  const SDL_JoystickID id = SDL_JoystickGetDeviceInstanceID(device_index);
  for (const open_pad& pad : pads) {
    if (pad.id == id) return;  // announced twice: at the start and by its own event
  }
  if (SDL_GameController* controller = SDL_GameControllerOpen(device_index))
    pads.push_back(open_pad{controller, id, {}});
}

void close(SDL_JoystickID id) {
  // Without this, a direction held while the pad was unplugged would go on repeating.
  held.forget_pad(id);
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
    const int axis_number = axis == SDL_CONTROLLER_AXIS_LEFTX ? 0 : 1;
    const int direction = stick_direction(motion.value, held_direction);
    if (direction == held_direction) return false;
    // Uses the old direction, so it must run before the next line. A stick thrown from left to
    // right releases left, then presses right.
    if (held_direction != 0) release(pad.id, stick_button(axis_number, held_direction));
    held_direction = direction;
    return direction != 0 && press(pad.id, stick_button(axis_number, direction), now);
  }
  // The motion came from a pad that is not open.
  return false;
}

}  // namespace

pad_button pad_button_of(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_A: return pad_button::a;
    case SDL_CONTROLLER_BUTTON_B: return pad_button::b;
    case SDL_CONTROLLER_BUTTON_X: return pad_button::x;
    case SDL_CONTROLLER_BUTTON_Y: return pad_button::y;
    case SDL_CONTROLLER_BUTTON_BACK: return pad_button::back;
    case SDL_CONTROLLER_BUTTON_GUIDE: return pad_button::guide;
    case SDL_CONTROLLER_BUTTON_START: return pad_button::start;
    case SDL_CONTROLLER_BUTTON_LEFTSTICK: return pad_button::left_stick;
    case SDL_CONTROLLER_BUTTON_RIGHTSTICK: return pad_button::right_stick;
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return pad_button::left_shoulder;
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return pad_button::right_shoulder;
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return pad_button::up;
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return pad_button::down;
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return pad_button::left;
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return pad_button::right;
    default: return pad_button::none;  // the paddles, the touchpad, misc
  }
}

void gamepad_start() {
  // Set before the subsystem starts, so that SDL does not begin polling by itself.
  SDL_SetHint(SDL_HINT_AUTO_UPDATE_JOYSTICKS, "0");
  started = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
}

void gamepad_poll() {
  if (started) SDL_GameControllerUpdate();
}

bool gamepad_handle(const SDL_Event& event, double now) {
  switch (event.type) {
    // For this event, which is a device index; for the removal and input events it is an instance
    // id.
    case SDL_CONTROLLERDEVICEADDED: open(event.cdevice.which); return false;
    case SDL_CONTROLLERDEVICEREMOVED: close(event.cdevice.which); return false;
    case SDL_CONTROLLERBUTTONDOWN:
      return press(event.cbutton.which, pad_button_of(static_cast<SDL_GameControllerButton>(event.cbutton.button)),
                   now);
    case SDL_CONTROLLERBUTTONUP:
      release(event.cbutton.which, pad_button_of(static_cast<SDL_GameControllerButton>(event.cbutton.button)));
      return false;
    case SDL_CONTROLLERAXISMOTION: return stick_moved(event.caxis, now);
    default: return false;
  }
}

bool gamepad_repeat(double now) {
  bool pushed = false;
  // push() stands first so that || cannot skip it once one key has gone in.
  for (const pad_button button : held.due(now)) pushed = push(button) || pushed;
  return pushed;
}

double gamepad_next_due(double now) {
  // With a pad open and now at 5.0, the host wakes by 5.01, or sooner if a repeat is due.
  const double due = pads.empty() ? std::numeric_limits<double>::infinity() : now + poll_interval;
  return std::min(due, held.next_due());
}

int gamepad_count() { return static_cast<int>(pads.size()); }

void gamepad_stop() {
  held.clear();
  // Controllers are closed while their subsystem is still running. Clearing started below keeps a
  // second call from quitting it twice.
  for (const open_pad& pad : pads) SDL_GameControllerClose(pad.controller);
  pads.clear();
  if (started) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
  started = false;
}
