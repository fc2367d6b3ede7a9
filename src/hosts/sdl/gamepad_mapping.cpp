/*
 * Decides, without keeping state, which key a controller button stands for, which buttons repeat,
 * and how a stick position becomes a direction. The caller passes in the direction already held,
 * and stick_button() turns the result into a d-pad button, so the stick shares the d-pad's keys
 * and repeats.
 */
#include "hosts/sdl/gamepad_mapping.h"

#include "platform/pc_scan_codes.h"

namespace {

constexpr int stick_press = 16000;   // of 32767: out of the middle far enough to count
constexpr int stick_release = 8000;  // back this close to the middle to let go

pad_key typed(int character) { return pad_key{true, character, scan_code_of_character(character)}; }
pad_key ordinary(int character, int scan_code) { return pad_key{true, character, scan_code}; }
// Character 0 marks a key that types nothing and is known by its scan code alone.
pad_key extended(int scan_code) { return pad_key{true, 0, scan_code}; }

}  // namespace

pad_key key_of_button(SDL_GameControllerButton button, game_wait waiting) {
  const bool yes_no_question = waiting == game_wait::yes_no;
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP: return extended(pc_scan::up);
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN: return extended(pc_scan::down);
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT: return extended(pc_scan::left);
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT: return extended(pc_scan::right);
    // A and B answer a yes/no question directly; elsewhere they are Enter and Escape, characters
    // 13 and 27.
    case SDL_CONTROLLER_BUTTON_A: return yes_no_question ? typed('y') : ordinary(13, pc_scan::enter);
    case SDL_CONTROLLER_BUTTON_B: return yes_no_question ? typed('n') : ordinary(27, pc_scan::escape);
    case SDL_CONTROLLER_BUTTON_X:
      return extended(pc_scan::f1 + 1);  // F2: a new battlefield
    // The two screens a pad cannot leave otherwise: Tab moves between the
    // configuration's boxes, F10 leaves the scoresheet.
    case SDL_CONTROLLER_BUTTON_Y: return ordinary(9, pc_scan::tab);
    // The scan codes of F1 to F10 are consecutive, so adding 9 gives F10.
    case SDL_CONTROLLER_BUTTON_BACK: return extended(pc_scan::f1 + 9);
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER: return typed('-');
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return typed('+');
    case SDL_CONTROLLER_BUTTON_START: return ordinary(13, pc_scan::enter);
    default: return pad_key{};
  }
}

bool button_repeats(SDL_GameControllerButton button) {
  switch (button) {
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER: return true;
    default: return false;
  }
}

// Two thresholds keep a stick resting near the limit from flickering. At 9000 a held 1 stays 1,
// but a centred stick stays 0. Crossing over needs the full push: from 1, -9000 gives 0 and -17000
// gives -1.
int stick_direction(int axis_value, int held_direction) {
  const int threshold = held_direction != 0 ? stick_release : stick_press;
  if (axis_value >= threshold && (held_direction >= 0 || axis_value >= stick_press)) return 1;
  if (axis_value <= -threshold && (held_direction <= 0 || axis_value <= -stick_press)) return -1;
  return 0;
}

SDL_GameControllerButton stick_button(SDL_GameControllerAxis axis, int direction) {
  if (direction == 0) return SDL_CONTROLLER_BUTTON_INVALID;
  if (axis == SDL_CONTROLLER_AXIS_LEFTX)
    return direction < 0 ? SDL_CONTROLLER_BUTTON_DPAD_LEFT : SDL_CONTROLLER_BUTTON_DPAD_RIGHT;
  // SDL's vertical axis is negative upwards.
  if (axis == SDL_CONTROLLER_AXIS_LEFTY)
    return direction < 0 ? SDL_CONTROLLER_BUTTON_DPAD_UP : SDL_CONTROLLER_BUTTON_DPAD_DOWN;
  return SDL_CONTROLLER_BUTTON_INVALID;
}
