/*
 * Translates a key going down into what the host must do: push a character and scan code, flip a
 * lock bit or toggle full screen. The order of the tests matters: Alt+Enter and the locks come
 * first, then the keypad, the fixed keys, the function and cursor keys, and last the Alt and Ctrl
 * combinations. What matches none gives an empty result. No state is kept here; the shift byte
 * comes in as an argument, and changes to it go back as bits to flip.
 */
#include "hosts/common/pc_keyboard.h"

#include "platform/pc_scan_codes.h"

namespace {

constexpr int keypad_five = 76;  // the scan code of keypad 5, no cursor key

// The keypad's digit keys and their cursor-key meaning, scan codes 71..83.
struct keypad_key {
  pc_key key;
  int scan_code;
  char digit;
};
constexpr keypad_key keypad_keys[] = {
    {pc_key::keypad_7, pc_scan::home, '7'},      {pc_key::keypad_8, pc_scan::up, '8'},
    {pc_key::keypad_9, pc_scan::page_up, '9'},   {pc_key::keypad_4, pc_scan::left, '4'},
    {pc_key::keypad_5, keypad_five, '5'},        {pc_key::keypad_6, pc_scan::right, '6'},
    {pc_key::keypad_1, pc_scan::end, '1'},       {pc_key::keypad_2, pc_scan::down, '2'},
    {pc_key::keypad_3, pc_scan::page_down, '3'}, {pc_key::keypad_0, pc_scan::insert, '0'},
    {pc_key::keypad_period, pc_scan::del, '.'},
};

const keypad_key* keypad_key_of(pc_key key) {
  for (const keypad_key& entry : keypad_keys)
    if (entry.key == key) return &entry;
  return nullptr;
}

// Cursor and editing keys, which the BIOS stores with character 0.
int extended_scan_code(pc_key key) {
  // Zero means the key is not one of these, and the caller then tries the next kind of key.
  switch (key) {
    case pc_key::home: return pc_scan::home;
    case pc_key::up: return pc_scan::up;
    case pc_key::page_up: return pc_scan::page_up;
    case pc_key::left: return pc_scan::left;
    case pc_key::right: return pc_scan::right;
    case pc_key::end: return pc_scan::end;
    case pc_key::down: return pc_scan::down;
    case pc_key::page_down: return pc_scan::page_down;
    case pc_key::insert: return pc_scan::insert;
    case pc_key::del: return pc_scan::del;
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

int shift_bits_of(const pc_modifiers& held) {
  int bits = 0;
  if (held.right_shift) bits |= bios_shift::right;
  if (held.left_shift) bits |= bios_shift::left;
  if (held.ctrl) bits |= bios_shift::ctrl;
  if (held.alt) bits |= bios_shift::alt;
  return bits;
}

bool alt_held(const pc_modifiers& held) { return held.alt && !held.alt_gr && !held.ctrl; }

// These are the opposite of the alt and ctrl tests in translate_pc_key. The two must agree, or a
// combination would be both pushed and typed, or neither. Ctrl+Alt counts as text in both.
bool text_is_typed(const pc_modifiers& held) { return !alt_held(held) && !(held.ctrl && !held.alt); }

key_translation translate_pc_key(pc_key key, int key_character, const pc_modifiers& held, bool repeat,
                                 int shift_state) {
  const bool shift = held.left_shift || held.right_shift;
  const bool ctrl = held.ctrl && !held.alt;
  const bool alt = alt_held(held);

  // This tests the plain Alt flag, so AltGr or Ctrl with Alt counts too. A repeat is swallowed
  // with an empty result: holding the keys neither toggles again nor pushes an Enter.
  if ((key == pc_key::enter || key == pc_key::keypad_enter) && held.alt) {
    key_translation result;
    result.full_screen = !repeat;
    return result;
  }
  // A repeating lock key skips this, so that holding it flips its bit only once.
  if (!repeat) {
    if (key == pc_key::num_lock) return lock_toggled(bios_shift::num_lock);
    if (key == pc_key::caps_lock) return lock_toggled(bios_shift::caps_lock);
    if (key == pc_key::scroll_lock) return lock_toggled(bios_shift::scroll_lock);
  }

  if (const keypad_key* pad = keypad_key_of(key); pad != nullptr) {
    // The emulated Num Lock decides, whatever the desktop's own says;
    // Shift turns it round for the moment, as on the PC.
    key_translation result;
    // With Num Lock on, keypad 7 gives '7'; adding Shift makes both sides true, so it is Home with
    // character 0. The scan code is the same either way.
    const bool digits = ((shift_state & bios_shift::num_lock) != 0) != shift;
    if (digits) {
      result = pressed(pad->digit, pad->scan_code);
    } else if (pad->scan_code != keypad_five) {
      result = pressed(0, pad->scan_code, pad->scan_code == pc_scan::insert ? bios_shift::insert : 0);
    }
    // Set even when nothing is pushed, as for keypad 5 without digits, so that the host does not
    // type its text.
    result.keypad_taken = true;
    return result;
  }

  switch (key) {
    case pc_key::enter:
    case pc_key::keypad_enter: return pressed(13, pc_scan::enter);
    case pc_key::escape: return pressed(27, pc_scan::escape);
    case pc_key::backspace: return pressed(8, pc_scan::backspace);
    case pc_key::tab: return pressed(shift ? 0 : 9, pc_scan::tab);
    default: break;
  }
  // The range test and the subtraction need f1 to f10 to stay consecutive in pc_key. Shift+F3
  // gives 84 + 2 = 86; Ctrl goes before Shift when both are held.
  if (key >= pc_key::f1 && key <= pc_key::f10) {
    // F1..F10 59..68; with Shift 84.., Ctrl 94.., Alt 104..
    const int base = alt ? 104 : ctrl ? 94 : shift ? 84 : pc_scan::f1;
    return pressed(0, base + (static_cast<int>(key) - static_cast<int>(pc_key::f1)));
  }
  if (const int extended = extended_scan_code(key); extended != 0) {
    return pressed(0, extended, extended == pc_scan::insert ? bios_shift::insert : 0);
  }
  // Alt and Ctrl with a letter or digit come as key presses, not as text.
  if (key_character >= 0 && key_character < 128) {
    if (alt) {
      if (const int code = alt_scan_code_of_character(key_character); code != 0) return pressed(0, code);
      return {};
    }
    if (ctrl && key_character >= 'a' && key_character <= 'z') {
      // Ctrl+A to Ctrl+Z become 1 to 26, so Ctrl+C is 'c' - 'a' + 1 = 3, with the scan code of the
      // letter itself.
      return pressed(key_character - 'a' + 1, scan_code_of_character(key_character));
    }
  }
  return {};
}
