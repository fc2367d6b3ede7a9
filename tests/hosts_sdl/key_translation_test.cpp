// The window's keys as the PC's BIOS would have stored them: a character
// and a scan code, a lock toggled, or nothing at all.
#include <gtest/gtest.h>

#include "hosts/sdl/key_translation.h"

namespace {

// Feeds hand-built key presses to the translation functions and compares the results with table
// rows. A press goes in as a symbol, a place on the keyboard, modifiers and a repeat flag,
// together with the emulated shift state; out come what to store in the key buffer, which locks
// flip, and whether the keypad or the window's full screen takes the press. Further tables cover
// the modifier bits with the typing of text, and the keys that steer a replay. The tests share no
// changing state, so their order does not matter.
constexpr int none = -1;  // no key press is stored

// One press and the outcome expected of it. The rows are filled by position, so a field inserted
// here shifts the meaning of the values after it in every row.
struct key_case {
  const char* what;
  SDL_Keycode key;
  SDL_Scancode scancode;
  // Modifiers as SDL gives them with the press. The emulated locks come separately in shift_state:
  // keypad 8 with Num Lock there gives '8', and with KMOD_LSHIFT here as well it gives character 0
  // again.
  Uint16 mod;
  bool repeat;
  int shift_state;
  // 0 is a real stored character, as for Up with 0 and 72, so the mark for nothing stored has to
  // lie outside the characters, at -1.
  int character;  // `none` when nothing goes into the buffer
  int scan_code;
  int locks_toggled;
  // True for the rows placed on the keypad's digits and point, even when nothing is stored, as for
  // keypad 5 without Num Lock. Keypad Enter leaves it false.
  bool keypad_taken;
  bool full_screen;
};

// The braces zero the whole struct first, so a field not set here cannot carry leftover memory
// into a result.
SDL_Keysym keysym(SDL_Keycode key, SDL_Scancode scancode, Uint16 mod) {
  SDL_Keysym k{};
  k.sym = key;
  k.scancode = scancode;
  k.mod = mod;
  return k;
}

constexpr int num = bios_shift::num_lock;

// Function keys count up within a plane: F1 is 59, so F10 is 59 + 9 = 68, while Shift+F1 starts
// another plane at 84. Ctrl with a letter stores the letter's place in the alphabet, 1 for A and
// 26 for Z, beside the key's usual scan code.
const key_case key_cases[] = {
    // The keys with a character of their own.
    {"Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, 0, false, 0, 13, 28, 0, false, false},
    {"keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, 0, false, 0, 13, 28, 0, false, false},
    {"Esc", SDLK_ESCAPE, SDL_SCANCODE_ESCAPE, 0, false, 0, 27, 1, 0, false, false},
    {"Backspace", SDLK_BACKSPACE, SDL_SCANCODE_BACKSPACE, 0, false, 0, 8, 14, 0, false, false},
    {"Tab", SDLK_TAB, SDL_SCANCODE_TAB, 0, false, 0, 9, 15, 0, false, false},
    {"Shift+Tab has no character", SDLK_TAB, SDL_SCANCODE_TAB, KMOD_LSHIFT, false, 0, 0, 15, 0, false, false},
    // Function keys and their shifted planes.
    {"F1", SDLK_F1, SDL_SCANCODE_F1, 0, false, 0, 0, 59, 0, false, false},
    {"F2", SDLK_F2, SDL_SCANCODE_F2, 0, false, 0, 0, 60, 0, false, false},
    {"F10", SDLK_F10, SDL_SCANCODE_F10, 0, false, 0, 0, 68, 0, false, false},
    {"Shift+F1", SDLK_F1, SDL_SCANCODE_F1, KMOD_RSHIFT, false, 0, 0, 84, 0, false, false},
    {"Ctrl+F3", SDLK_F3, SDL_SCANCODE_F3, KMOD_LCTRL, false, 0, 0, 96, 0, false, false},
    {"Alt+F10", SDLK_F10, SDL_SCANCODE_F10, KMOD_LALT, false, 0, 0, 113, 0, false, false},
    {"F11 is no PC key", SDLK_F11, SDL_SCANCODE_F11, 0, false, 0, none, 0, 0, false, false},
    // Cursor keys: character 0 and the scan code.
    {"Up", SDLK_UP, SDL_SCANCODE_UP, 0, false, 0, 0, 72, 0, false, false},
    {"Down", SDLK_DOWN, SDL_SCANCODE_DOWN, 0, false, 0, 0, 80, 0, false, false},
    {"Left", SDLK_LEFT, SDL_SCANCODE_LEFT, 0, false, 0, 0, 75, 0, false, false},
    {"Right", SDLK_RIGHT, SDL_SCANCODE_RIGHT, 0, false, 0, 0, 77, 0, false, false},
    {"Home", SDLK_HOME, SDL_SCANCODE_HOME, 0, false, 0, 0, 71, 0, false, false},
    {"End", SDLK_END, SDL_SCANCODE_END, 0, false, 0, 0, 79, 0, false, false},
    {"Page Up", SDLK_PAGEUP, SDL_SCANCODE_PAGEUP, 0, false, 0, 0, 73, 0, false, false},
    {"Page Down", SDLK_PAGEDOWN, SDL_SCANCODE_PAGEDOWN, 0, false, 0, 0, 81, 0, false, false},
    {"Delete", SDLK_DELETE, SDL_SCANCODE_DELETE, 0, false, 0, 0, 83, 0, false, false},
    {"Insert flips the insert lock", SDLK_INSERT, SDL_SCANCODE_INSERT, 0, false, 0, 0, 82, bios_shift::insert, false,
     false},
    {"a repeated cursor key repeats", SDLK_UP, SDL_SCANCODE_UP, 0, true, 0, 0, 72, 0, false, false},
    // Locks toggle on the first press only.
    {"Num Lock", SDLK_NUMLOCKCLEAR, SDL_SCANCODE_NUMLOCKCLEAR, 0, false, 0, none, 0, num, false, false},
    {"Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, false, 0, none, 0, bios_shift::caps_lock, false, false},
    {"Scroll Lock", SDLK_SCROLLLOCK, SDL_SCANCODE_SCROLLLOCK, 0, false, 0, none, 0, bios_shift::scroll_lock, false,
     false},
    {"a held Caps Lock", SDLK_CAPSLOCK, SDL_SCANCODE_CAPSLOCK, 0, true, 0, none, 0, 0, false, false},
    // The keypad follows the emulated Num Lock, turned round by Shift.
    {"keypad 8 without Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, false, 0, 0, 72, 0, true, false},
    {"keypad 8 with Num Lock", SDLK_KP_8, SDL_SCANCODE_KP_8, 0, false, num, '8', 72, 0, true, false},
    {"keypad 8, Num Lock and Shift", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_LSHIFT, false, num, 0, 72, 0, true, false},
    {"keypad 8 with Shift alone", SDLK_KP_8, SDL_SCANCODE_KP_8, KMOD_LSHIFT, false, 0, '8', 72, 0, true, false},
    {"keypad 5 is no cursor key", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, false, 0, none, 0, 0, true, false},
    {"keypad 5 with Num Lock", SDLK_KP_5, SDL_SCANCODE_KP_5, 0, false, num, '5', 76, 0, true, false},
    {"keypad 0 is Insert", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, false, 0, 0, 82, bios_shift::insert, true, false},
    {"keypad 0 with Num Lock types", SDLK_KP_0, SDL_SCANCODE_KP_0, 0, false, num, '0', 82, 0, true, false},
    {"keypad point is Delete", SDLK_KP_PERIOD, SDL_SCANCODE_KP_PERIOD, 0, false, 0, 0, 83, 0, true, false},
    // The keypad is known by its place, whatever symbol the desktop gives it.
    {"keypad 7 as the desktop's Home", SDLK_HOME, SDL_SCANCODE_KP_7, 0, false, num, '7', 71, 0, true, false},
    // Alt and Ctrl with letters and digits.
    {"Alt+Q", 'q', SDL_SCANCODE_Q, KMOD_LALT, false, 0, 0, 16, 0, false, false},
    {"Alt+1", '1', SDL_SCANCODE_1, KMOD_LALT, false, 0, 0, 120, 0, false, false},
    {"Alt+0", '0', SDL_SCANCODE_0, KMOD_RALT, false, 0, 0, 129, 0, false, false},
    {"Alt+=", '=', SDL_SCANCODE_EQUALS, KMOD_LALT, false, 0, 0, 131, 0, false, false},
    {"Alt+; has no code", ';', SDL_SCANCODE_SEMICOLON, KMOD_LALT, false, 0, none, 0, 0, false, false},
    {"Ctrl+A", 'a', SDL_SCANCODE_A, KMOD_LCTRL, false, 0, 1, 30, 0, false, false},
    {"Ctrl+Z", 'z', SDL_SCANCODE_Z, KMOD_RCTRL, false, 0, 26, 44, 0, false, false},
    {"Ctrl+1 is nothing", '1', SDL_SCANCODE_1, KMOD_LCTRL, false, 0, none, 0, 0, false, false},
    {"AltGr types: its text follows", 'q', SDL_SCANCODE_Q, KMOD_RALT | KMOD_MODE, false, 0, none, 0, 0, false, false},
    {"Ctrl+Alt types: its text follows", 'q', SDL_SCANCODE_Q, KMOD_LCTRL | KMOD_LALT, false, 0, none, 0, 0, false,
     false},
    {"a plain letter comes as text", 'q', SDL_SCANCODE_Q, 0, false, 0, none, 0, 0, false, false},
    // Alt+Enter belongs to the window.
    {"Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, false, 0, none, 0, 0, false, true},
    {"Alt+keypad Enter", SDLK_KP_ENTER, SDL_SCANCODE_KP_ENTER, KMOD_RALT, false, 0, none, 0, 0, false, true},
    {"a held Alt+Enter", SDLK_RETURN, SDL_SCANCODE_RETURN, KMOD_LALT, true, 0, none, 0, 0, false, false},
};

TEST(sdl_keys, each_key_becomes_what_the_bios_stores) {
  for (const key_case& c : key_cases) {
    const key_translation t = translate_key_down(keysym(c.key, c.scancode, c.mod), c.repeat, c.shift_state);
    // Names the row in the failures below, since the loop carries on after one.
    SCOPED_TRACE(c.what);
    EXPECT_EQ(t.push, c.character != none);
    // With nothing pushed the character and scan code are not compared; the 0 in such a row's scan
    // code is a filler.
    if (c.character != none) {
      EXPECT_EQ(t.character, c.character);
      EXPECT_EQ(t.scan_code, c.scan_code);
    }
    // Compared whether or not a key is stored: Insert pushes 82 and flips its lock, Num Lock flips
    // without a push, and a repeated Caps Lock does neither.
    EXPECT_EQ(t.locks_toggled, c.locks_toggled);
    EXPECT_EQ(t.keypad_taken, c.keypad_taken);
    EXPECT_EQ(t.full_screen, c.full_screen);
  }
}

// Ctrl or Alt alone stops text from being typed, but both together, or Alt with KMOD_MODE, let it
// through while their held-key bits stay set. This pairs with the key rows where the same
// modifiers store nothing because the text follows, so a character arrives by one path and not by
// both.
TEST(sdl_keys, modifiers_fill_the_held_key_bits_and_decide_whether_text_is_typed) {
  const struct {
    Uint16 mod;
    int bits;
    bool typed;
  } cases[] = {
      {0, 0, true},
      {KMOD_LSHIFT, bios_shift::left, true},
      {KMOD_RSHIFT, bios_shift::right, true},
      {KMOD_LCTRL, bios_shift::ctrl, false},
      {KMOD_RALT, bios_shift::alt, false},
      {KMOD_RALT | KMOD_MODE, bios_shift::alt, true},  // AltGr
      {KMOD_LCTRL | KMOD_LALT, bios_shift::ctrl | bios_shift::alt, true},
      {KMOD_CAPS | KMOD_NUM, 0, true},  // the desktop's locks are not the PC's
  };
  for (const auto& c : cases) {
    EXPECT_EQ(shift_bits_of(c.mod), c.bits) << c.mod;
    EXPECT_EQ(text_is_typed(c.mod), c.typed) << c.mod;
  }
}

}  // namespace

namespace {

// Whether a repeat counts depends on the control: a held N gives step again, a held Space or F
// gives none. Shift and Caps Lock do not stand in the way of N and F, whereas Ctrl+F gives none.
TEST(replay_controls, come_from_their_keys_alone) {
  struct control_case {
    SDL_Keycode key;
    Uint16 mod;
    bool repeat;
    replay_control expected;
  };
  const control_case cases[] = {
      {SDLK_SPACE, KMOD_NONE, false, replay_control::pause},
      {SDLK_SPACE, KMOD_NONE, true, replay_control::none},  // a held Space does not pause and resume in turn
      {SDLK_n, KMOD_NONE, false, replay_control::step},
      {SDLK_n, KMOD_LSHIFT, true, replay_control::step},  // held, it steps on turn by turn
      {SDLK_f, KMOD_CAPS, false, replay_control::speed},
      {SDLK_f, KMOD_NONE, true, replay_control::none},
      {SDLK_ESCAPE, KMOD_NONE, false, replay_control::leave},
      {SDLK_RETURN, KMOD_LALT, false, replay_control::none},  // the window's full screen
      {SDLK_f, KMOD_LCTRL, false, replay_control::none},
      {SDLK_RETURN, KMOD_NONE, false, replay_control::none},
  };
  for (const control_case& c : cases) {
    // The scancode stays 0, so the expected results rest on the symbol, the modifiers and the
    // repeat flag.
    SDL_Keysym key{};
    key.sym = c.key;
    key.mod = c.mod;
    EXPECT_EQ(replay_control_of(key, c.repeat), c.expected) << SDL_GetKeyName(c.key) << " " << c.mod;
  }
}

}  // namespace
