#include "hosts/sdl/key_translation.h"

#include "platform/pc_scan_codes.h"

namespace {

constexpr int keypad_five = 76;  // the scan code of keypad 5, no cursor key

// The keypad's digit keys and their cursor-key meaning, scan codes 71..83.
struct keypad_key {
  SDL_Scancode key;
  int scan_code;
  char digit;
};
constexpr keypad_key keypad_keys[] = {
    {SDL_SCANCODE_KP_7, pc_scan::home, '7'},      {SDL_SCANCODE_KP_8, pc_scan::up, '8'},
    {SDL_SCANCODE_KP_9, pc_scan::page_up, '9'},   {SDL_SCANCODE_KP_4, pc_scan::left, '4'},
    {SDL_SCANCODE_KP_5, keypad_five, '5'},        {SDL_SCANCODE_KP_6, pc_scan::right, '6'},
    {SDL_SCANCODE_KP_1, pc_scan::end, '1'},       {SDL_SCANCODE_KP_2, pc_scan::down, '2'},
    {SDL_SCANCODE_KP_3, pc_scan::page_down, '3'}, {SDL_SCANCODE_KP_0, pc_scan::insert, '0'},
    {SDL_SCANCODE_KP_PERIOD, pc_scan::del, '.'},
};

const keypad_key* keypad_key_of(SDL_Scancode key) {
  for (const keypad_key& entry : keypad_keys)
    if (entry.key == key) return &entry;
  return nullptr;
}

// Cursor and editing keys, which the BIOS stores with character 0.
int extended_scan_code(SDL_Keycode key) {
  switch (key) {
    case SDLK_HOME: return pc_scan::home;
    case SDLK_UP: return pc_scan::up;
    case SDLK_PAGEUP: return pc_scan::page_up;
    case SDLK_LEFT: return pc_scan::left;
    case SDLK_RIGHT: return pc_scan::right;
    case SDLK_END: return pc_scan::end;
    case SDLK_DOWN: return pc_scan::down;
    case SDLK_PAGEDOWN: return pc_scan::page_down;
    case SDLK_INSERT: return pc_scan::insert;
    case SDLK_DELETE: return pc_scan::del;
    default: return 0;
  }
}

key_translation pressed(int character, int scan_code, int locks_toggled = 0) {
  key_translation result;
  result.push = true;
  result.character = character;
  result.scan_code = scan_code;
  result.locks_toggled = locks_toggled;
  return result;
}

key_translation lock_toggled(int bit) {
  key_translation result;
  result.locks_toggled = bit;
  return result;
}

}  // namespace

int shift_bits_of(Uint16 mod) {
  int bits = 0;
  if (mod & KMOD_RSHIFT) bits |= bios_shift::right;
  if (mod & KMOD_LSHIFT) bits |= bios_shift::left;
  if (mod & KMOD_CTRL) bits |= bios_shift::ctrl;
  if (mod & KMOD_ALT) bits |= bios_shift::alt;
  return bits;
}

bool alt_held(Uint16 mod) { return (mod & KMOD_ALT) && !(mod & KMOD_MODE) && !(mod & KMOD_CTRL); }

bool text_is_typed(Uint16 mod) { return !alt_held(mod) && !((mod & KMOD_CTRL) && !(mod & KMOD_ALT)); }

key_translation translate_key_down(const SDL_Keysym& keysym, bool repeat, int shift_state) {
  const SDL_Keycode key = keysym.sym;
  const Uint16 mod = keysym.mod;
  const bool shift = (mod & KMOD_SHIFT) != 0;
  const bool ctrl = (mod & KMOD_CTRL) != 0 && !(mod & KMOD_ALT);
  const bool alt = alt_held(mod);

  if ((key == SDLK_RETURN || key == SDLK_KP_ENTER) && (mod & KMOD_ALT)) {
    key_translation result;
    result.full_screen = !repeat;
    return result;
  }
  if (!repeat) {
    if (key == SDLK_NUMLOCKCLEAR) return lock_toggled(bios_shift::num_lock);
    if (key == SDLK_CAPSLOCK) return lock_toggled(bios_shift::caps_lock);
    if (key == SDLK_SCROLLLOCK) return lock_toggled(bios_shift::scroll_lock);
  }

  if (const keypad_key* pad = keypad_key_of(keysym.scancode); pad != nullptr) {
    // The emulated Num Lock decides, whatever the desktop's own says;
    // Shift turns it round for the moment, as on the PC.
    key_translation result;
    const bool digits = ((shift_state & bios_shift::num_lock) != 0) != shift;
    if (digits) {
      result = pressed(pad->digit, pad->scan_code);
    } else if (pad->scan_code != keypad_five) {
      result = pressed(0, pad->scan_code, pad->scan_code == pc_scan::insert ? bios_shift::insert : 0);
    }
    result.keypad_taken = true;
    return result;
  }

  switch (key) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return pressed(13, pc_scan::enter);
    case SDLK_ESCAPE: return pressed(27, pc_scan::escape);
    case SDLK_BACKSPACE: return pressed(8, pc_scan::backspace);
    case SDLK_TAB: return pressed(shift ? 0 : 9, pc_scan::tab);
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) {
    // F1..F10 59..68; with Shift 84.., Ctrl 94.., Alt 104..
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : pc_scan::f1;
    return pressed(0, base + static_cast<int>(key - SDLK_F1));
  }
  if (const int extended = extended_scan_code(key); extended != 0) {
    return pressed(0, extended, extended == pc_scan::insert ? bios_shift::insert : 0);
  }
  // Alt and Ctrl with a letter or digit come as key presses, not as text.
  if (key >= 0 && key < 128) {
    if (alt) {
      if (const int code = alt_scan_code_of_character(static_cast<int>(key)); code != 0) return pressed(0, code);
      return {};
    }
    if (ctrl && key >= 'a' && key <= 'z') {
      return pressed(static_cast<int>(key - 'a' + 1), scan_code_of_character(static_cast<int>(key)));
    }
  }
  return {};
}
