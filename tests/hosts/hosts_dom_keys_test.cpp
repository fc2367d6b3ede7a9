// The page's keys as the PC's BIOS would have stored them: the browser's
// KeyboardEvent code and key, translated as the window translates its keys.
#include <gtest/gtest.h>

#include "hosts/common/dom_keys.h"

namespace {

// Browser key events, given as a code, the typed character and the held modifiers, go through
// translate_dom_key, and the tests compare the result with what a PC BIOS would store. The first
// test runs a table with one key press a row, the second sends events as a key held down repeats
// them. The emulated lock state goes in as shift_state, and changes to it come back as
// locks_toggled.
constexpr int none = -1;  // no key press is stored
constexpr int num = bios_shift::num_lock;

// Shift sets the left Shift key alone; modifiers not named here keep their defaults.
pc_modifiers with(bool shift, bool ctrl, bool alt, bool alt_gr = false) {
  pc_modifiers held;
  held.left_shift = shift;
  held.ctrl = ctrl;
  held.alt = alt;
  held.alt_gr = alt_gr;
  return held;
}
const pc_modifiers plain = with(false, false, false);
const pc_modifiers shift = with(true, false, false);
const pc_modifiers ctrl = with(false, true, false);
const pc_modifiers alt = with(false, false, true);

TEST(dom_keys, each_key_becomes_what_the_bios_stores) {
  const struct {
    const char* what;
    const char* code;
    // 0 when the event types no character, as with named and dead keys. Keypad 8 is listed with
    // and without one, and both must give the same result.
    char32_t typed;
    pc_modifiers held;
    int shift_state;
    int character;  // `none` when nothing goes into the buffer
    // Compared only when the key is stored. For a typed character it belongs to the US key of that
    // character: AltGr+Q typing @ has 3, the code of the 2 key, and not Q's 16.
    int scan_code;
    // Compared for every row, as a key can do both: Insert is stored and toggles its bit, while
    // Num Lock only toggles.
    int locks_toggled;
  } cases[] = {
      {"Enter", "Enter", 0, plain, 0, 13, 28, 0},
      {"keypad Enter", "NumpadEnter", 0, plain, 0, 13, 28, 0},
      {"Esc", "Escape", 0, plain, 0, 27, 1, 0},
      {"Backspace", "Backspace", 0, plain, 0, 8, 14, 0},
      {"Tab", "Tab", 0, plain, 0, 9, 15, 0},
      {"Shift+Tab", "Tab", 0, shift, 0, 0, 15, 0},
      {"F2", "F2", 0, plain, 0, 0, 60, 0},
      {"F10", "F10", 0, plain, 0, 0, 68, 0},
      {"Shift+F1", "F1", 0, shift, 0, 0, 84, 0},
      {"Alt+F10", "F10", 0, alt, 0, 0, 113, 0},
      {"F11 is no PC key", "F11", 0, plain, 0, none, 0, 0},
      {"Up", "ArrowUp", 0, plain, 0, 0, 72, 0},
      {"Right", "ArrowRight", 0, plain, 0, 0, 77, 0},
      {"Page Down", "PageDown", 0, plain, 0, 0, 81, 0},
      {"Delete", "Delete", 0, plain, 0, 0, 83, 0},
      {"Insert", "Insert", 0, plain, 0, 0, 82, bios_shift::insert},
      {"Num Lock", "NumLock", 0, plain, 0, none, 0, num},
      {"Caps Lock", "CapsLock", 0, plain, 0, none, 0, bios_shift::caps_lock},
      // The keypad follows the emulated Num Lock, whatever the browser's says.
      {"keypad 8 as ArrowUp", "Numpad8", 0, plain, 0, 0, 72, 0},
      {"keypad 8 typing 8", "Numpad8", U'8', plain, 0, 0, 72, 0},
      {"keypad 8 with Num Lock", "Numpad8", 0, plain, num, '8', 72, 0},
      {"keypad 8, Num Lock and Shift", "Numpad8", 0, shift, num, 0, 72, 0},
      {"keypad 5 is no cursor key", "Numpad5", U'5', plain, 0, none, 0, 0},
      {"keypad point is Delete", "NumpadDecimal", U'.', plain, 0, 0, 83, 0},
      {"keypad plus types", "NumpadAdd", U'+', plain, 0, '+', 13, 0},
      // Typed characters carry the scan code of their US key.
      {"a", "KeyA", U'a', plain, 0, 'a', 30, 0},
      {"Shift+a", "KeyA", U'A', shift, 0, 'A', 30, 0},
      {"Space", "Space", U' ', plain, 0, ' ', 57, 0},
      {"minus", "Minus", U'-', plain, 0, '-', 12, 0},
      {"e acute", "Quote", U'é', plain, 0, 0x82, 0, 0},
      {"the euro sign is not on the PC", "KeyE", U'€', with(false, false, true, true), 0, none, 0, 0},
      {"a dead key types nothing", "BracketLeft", 0, plain, 0, none, 0, 0},
      // Alt and Ctrl with letters and digits.
      {"Alt+Q", "KeyQ", U'q', alt, 0, 0, 16, 0},
      {"Alt+Q on a Mac", "KeyQ", U'œ', alt, 0, 0, 16, 0},
      {"Alt+2", "Digit2", U'2', alt, 0, 0, 121, 0},
      {"Alt+; has no code", "Semicolon", U';', alt, 0, none, 0, 0},
      {"Ctrl+A", "KeyA", U'a', ctrl, 0, 1, 30, 0},
      {"Ctrl+1 is nothing", "Digit1", U'1', ctrl, 0, none, 0, 0},
      {"AltGr types", "KeyQ", U'@', with(false, false, true, true), 0, '@', 3, 0},
      {"Ctrl+Alt types", "Digit2", U'@', with(false, true, true), 0, '@', 3, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    // The fourth argument marks a repeat from a held key; here every press is a first one.
    const key_translation t = translate_dom_key(c.code, c.typed, c.held, false, c.shift_state);
    // The marker is -1 because character 0 is a real result: Up is stored as 0 with scan code 72.
    EXPECT_EQ(t.push, c.character != none);
    if (c.character != none) {
      EXPECT_EQ(t.character, c.character);
      EXPECT_EQ(t.scan_code, c.scan_code);
    }
    EXPECT_EQ(t.locks_toggled, c.locks_toggled);
  }
}

TEST(dom_keys, a_held_lock_key_toggles_once) {
  // If repeats toggled too, a lock key held down would keep flipping its state.
  EXPECT_EQ(translate_dom_key("NumLock", 0, plain, true, 0).locks_toggled, 0);
  const key_translation up = translate_dom_key("ArrowUp", 0, plain, true, 0);
  EXPECT_TRUE(up.push);  // a held cursor key repeats
}

}  // namespace
