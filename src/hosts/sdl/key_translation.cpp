/*
 * Puts SDL's key events and modifier bits into the terms of the shared PC keyboard code, which
 * does the translation; the replay controls are decided here. The small functions taking SDL's
 * modifier bits convert them with modifiers_of, then call the overload of the same name for
 * pc_modifiers. No state is kept between calls: the caller passes the shift state in.
 */
#include "hosts/sdl/key_translation.h"

namespace {

// KMOD_CTRL and KMOD_ALT cover the left and right keys alike, while the two shifts stay apart. The
// lock bits in `mod` are not carried over.
pc_modifiers modifiers_of(Uint16 mod) {
  pc_modifiers held;
  held.right_shift = (mod & KMOD_RSHIFT) != 0;
  held.left_shift = (mod & KMOD_LSHIFT) != 0;
  held.ctrl = (mod & KMOD_CTRL) != 0;
  held.alt = (mod & KMOD_ALT) != 0;
  held.alt_gr = (mod & KMOD_MODE) != 0;
  return held;
}

// The keypad is known by its place, whatever symbol the desktop gives it.
pc_key keypad_key_of(SDL_Scancode scancode) {
  switch (scancode) {
    case SDL_SCANCODE_KP_0: return pc_key::keypad_0;
    case SDL_SCANCODE_KP_1: return pc_key::keypad_1;
    case SDL_SCANCODE_KP_2: return pc_key::keypad_2;
    case SDL_SCANCODE_KP_3: return pc_key::keypad_3;
    case SDL_SCANCODE_KP_4: return pc_key::keypad_4;
    case SDL_SCANCODE_KP_5: return pc_key::keypad_5;
    case SDL_SCANCODE_KP_6: return pc_key::keypad_6;
    case SDL_SCANCODE_KP_7: return pc_key::keypad_7;
    case SDL_SCANCODE_KP_8: return pc_key::keypad_8;
    case SDL_SCANCODE_KP_9: return pc_key::keypad_9;
    case SDL_SCANCODE_KP_PERIOD: return pc_key::keypad_period;
    default: return pc_key::none;
  }
}

pc_key pc_key_of(const SDL_Keysym& keysym) {
  // Keypad Enter is not in the table of places, so it goes on to the switch and is found by its
  // key code.
  if (const pc_key pad = keypad_key_of(keysym.scancode); pad != pc_key::none) return pad;
  switch (keysym.sym) {
    case SDLK_RETURN: return pc_key::enter;
    case SDLK_KP_ENTER: return pc_key::keypad_enter;
    case SDLK_ESCAPE: return pc_key::escape;
    case SDLK_BACKSPACE: return pc_key::backspace;
    case SDLK_TAB: return pc_key::tab;
    case SDLK_HOME: return pc_key::home;
    case SDLK_UP: return pc_key::up;
    case SDLK_PAGEUP: return pc_key::page_up;
    case SDLK_LEFT: return pc_key::left;
    case SDLK_RIGHT: return pc_key::right;
    case SDLK_END: return pc_key::end;
    case SDLK_DOWN: return pc_key::down;
    case SDLK_PAGEDOWN: return pc_key::page_down;
    case SDLK_INSERT: return pc_key::insert;
    case SDLK_DELETE: return pc_key::del;
    case SDLK_NUMLOCKCLEAR: return pc_key::num_lock;
    case SDLK_CAPSLOCK: return pc_key::caps_lock;
    case SDLK_SCROLLLOCK: return pc_key::scroll_lock;
    default: break;
  }
  // SDL numbers F1 to F10 in a row: F3 is 2 past F1, giving f1 + 2. The pc_key values must
  // therefore run from f1 to f10 in the same order without gaps.
  if (keysym.sym >= SDLK_F1 && keysym.sym <= SDLK_F10) {
    return static_cast<pc_key>(static_cast<int>(pc_key::f1) + static_cast<int>(keysym.sym - SDLK_F1));
  }
  return pc_key::none;
}

}  // namespace

int shift_bits_of(Uint16 mod) { return shift_bits_of(modifiers_of(mod)); }

bool alt_held(Uint16 mod) { return alt_held(modifiers_of(mod)); }

bool text_is_typed(Uint16 mod) { return text_is_typed(modifiers_of(mod)); }

key_translation translate_key_down(const SDL_Keysym& keysym, bool repeat, int shift_state) {
  // SDL's key code is the character of the key in the desktop's layout.
  const int character = keysym.sym >= 0 && keysym.sym < 128 ? static_cast<int>(keysym.sym) : -1;
  // A plain letter has no pc_key and is told by its character: 'a' passes none and 97. Codes from
  // 128 up, such as those of the arrows, pass -1 as the character.
  return translate_pc_key(pc_key_of(keysym), character, modifiers_of(keysym.mod), repeat, shift_state);
}

replay_control replay_control_of(const SDL_Keysym& key, bool repeat) {
  // Shift and the locks do not block a control, and SDL's key code for N is SDLK_n with Shift held
  // too.
  if ((key.mod & (KMOD_CTRL | KMOD_ALT | KMOD_GUI)) != 0) return replay_control::none;
  switch (key.sym) {
    case SDLK_n: return replay_control::step;
    // Holding a key sends repeats, which would set off the control again and again; stepping alone
    // accepts them.
    case SDLK_SPACE: return repeat ? replay_control::none : replay_control::pause;
    case SDLK_f: return repeat ? replay_control::none : replay_control::speed;
    case SDLK_ESCAPE: return repeat ? replay_control::none : replay_control::leave;
    default: return replay_control::none;
  }
}
