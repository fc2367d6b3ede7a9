// The browser's names of the keys (KeyboardEvent.code, the physical key, and
// KeyboardEvent.key, what it types) in the PC keyboard's terms, translated
// as every host translates them.
#pragma once

#include <cstdint>
#include <string>

#include "hosts/common/pc_keyboard.h"

// The named PC key of a KeyboardEvent.code ("Numpad7", "ArrowUp", "F2"),
// pc_key::none for keys that type or that the PC did not have.
pc_key pc_key_of_dom_code(const std::string& code);

// What the key's cap shows unshifted, for Alt and Ctrl combinations: the
// typed character when it is a plain ASCII one (a letter in lower case),
// else the US key's character from the code ("KeyQ" 'q', "Digit2" '2');
// -1 when neither tells.
int dom_key_character(const std::string& code, std::uint32_t typed);

// A key going down in the page: `code` and `typed` (KeyboardEvent.key when
// it is one character, else 0) with the modifiers held and the shift byte
// as it stands. The page has no text events: what the key types is stored
// here too, as code page 437 with the scan code of its US key.
key_translation translate_dom_key(const std::string& code, std::uint32_t typed, const pc_modifiers& held, bool repeat,
                                  int shift_state);
