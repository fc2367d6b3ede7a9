// How a key press in the window becomes what the PC's BIOS would have done
// with it: SDL's names of the keys in the PC keyboard's terms, translated
// as every host translates them (hosts/common/pc_keyboard.h). Pure: the
// window host applies the result.
#pragma once

#include <SDL.h>

#include "hosts/common/pc_keyboard.h"
#include "hosts/common/replay_pace.h"

// A key going down (or repeating), with the shift byte as it stands.
key_translation translate_key_down(const SDL_Keysym& key, bool repeat, int shift_state);

// The held-key bits (the low four) of the shift byte for these modifiers.
int shift_bits_of(Uint16 mod);

// Alt as the PC knew it; AltGr (and Ctrl+Alt, its stand-in) types characters.
bool alt_held(Uint16 mod);

// Whether a text event is typed: Alt and Ctrl combinations come as key presses.
bool text_is_typed(Uint16 mod);

// The viewer's controls during a replay: Space pauses, N steps to the next
// turn (held, it repeats), F switches between 1x and 4x, Esc leaves.
replay_control replay_control_of(const SDL_Keysym& key, bool repeat);
