// How a key press in the window becomes what the PC's BIOS would have done
// with it: a character and scan code for the type-ahead buffer, a lock
// toggled in the shift byte, or nothing. Pure: the window host applies the
// result.
#pragma once

#include <SDL.h>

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

struct key_translation {
  bool full_screen = false;  // Alt+Enter: the window toggles full screen
  int locks_toggled = 0;     // shift byte bits to flip
  bool push = false;         // a key press goes into the type-ahead buffer
  int character = 0;
  int scan_code = 0;
  // A keypad key was taken here: the text event that follows it is not typed again.
  bool keypad_taken = false;
};

// A key going down (or repeating), with the shift byte as it stands.
key_translation translate_key_down(const SDL_Keysym& key, bool repeat, int shift_state);

// The held-key bits (the low four) of the shift byte for these modifiers.
int shift_bits_of(Uint16 mod);

// Alt as the PC knew it; AltGr (and Ctrl+Alt, its stand-in) types characters.
bool alt_held(Uint16 mod);

// Whether a text event is typed: Alt and Ctrl combinations come as key presses.
bool text_is_typed(Uint16 mod);
