// The PC keyboard as the BIOS saw it, for every host: a host names the key
// that went down in these terms, and the translation says what the BIOS
// would have done with it: a character and scan code for the type-ahead
// buffer (Num Lock emulation for the keypad, Shift/Ctrl/Alt function keys,
// Alt and Ctrl combinations), a lock toggled in the shift byte, or nothing.
// Keys that simply type are the host's text. Pure: the host applies it.
#pragma once

// Shift byte bits as the BIOS keeps them.
namespace bios_shift {
inline constexpr int right = 0x01;
inline constexpr int left = 0x02;
inline constexpr int ctrl = 0x04;
inline constexpr int alt = 0x08;
inline constexpr int held_keys = 0x0F;  // the bits above are the locks
inline constexpr int scroll_lock = 0x10;
inline constexpr int num_lock = 0x20;
inline constexpr int caps_lock = 0x40;
inline constexpr int insert = 0x80;
}  // namespace bios_shift

// The keys that do not simply type a character.
enum class pc_key {
  none,  // a key that types its character, or one the PC did not have
  enter,
  keypad_enter,
  escape,
  backspace,
  tab,
  f1,
  f2,
  f3,
  f4,
  f5,
  f6,
  f7,
  f8,
  f9,
  f10,
  home,
  up,
  page_up,
  left,
  right,
  end,
  down,
  page_down,
  insert,
  del,
  keypad_0,
  keypad_1,
  keypad_2,
  keypad_3,
  keypad_4,
  keypad_5,
  keypad_6,
  keypad_7,
  keypad_8,
  keypad_9,
  keypad_period,
  num_lock,
  caps_lock,
  scroll_lock,
};

struct pc_modifiers {
  bool left_shift = false;
  bool right_shift = false;
  bool ctrl = false;
  bool alt = false;     // either Alt key
  bool alt_gr = false;  // AltGr, which types characters rather than commands
};

struct key_translation {
  bool full_screen = false;  // Alt+Enter: the host toggles full screen
  int locks_toggled = 0;     // shift byte bits to flip
  bool push = false;         // a key press goes into the type-ahead buffer
  int character = 0;
  int scan_code = 0;
  // A keypad key was taken here: the text the host has for it is not typed again.
  bool keypad_taken = false;
};

// A key going down (or repeating), with the shift byte as it stands.
// `key_character` is what the key's cap shows unshifted ('a', '1', '-'),
// for Alt and Ctrl combinations; -1 when it shows none of those.
key_translation translate_pc_key(pc_key key, int key_character, const pc_modifiers& held, bool repeat, int shift_state);

// The held-key bits (the low four) of the shift byte for these modifiers.
int shift_bits_of(const pc_modifiers& held);

// Alt as the PC knew it; AltGr (and Ctrl+Alt, its stand-in) types characters.
bool alt_held(const pc_modifiers& held);

// Whether the host's text for a key is typed: Alt and Ctrl combinations
// come as key presses.
bool text_is_typed(const pc_modifiers& held);
