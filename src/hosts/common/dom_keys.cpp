/*
 * Turns a browser key press into the PC key result the hosts share, in two passes.
 * translate_dom_key first hands the named key and the cap's character to translate_pc_key; when
 * that settles nothing and the press types text, it stores the typed character itself. Both
 * lookups may fail, giving none and -1, and typing can still succeed in the second pass.
 */
#include "hosts/common/dom_keys.h"

#include "platform/cp437_utf8.h"
#include "platform/pc_scan_codes.h"

namespace {

struct named_code {
  const char* code;
  pc_key key;
};

constexpr named_code named_codes[] = {
    {"Enter", pc_key::enter},
    {"NumpadEnter", pc_key::keypad_enter},
    {"Escape", pc_key::escape},
    {"Backspace", pc_key::backspace},
    {"Tab", pc_key::tab},
    {"F1", pc_key::f1},
    {"F2", pc_key::f2},
    {"F3", pc_key::f3},
    {"F4", pc_key::f4},
    {"F5", pc_key::f5},
    {"F6", pc_key::f6},
    {"F7", pc_key::f7},
    {"F8", pc_key::f8},
    {"F9", pc_key::f9},
    {"F10", pc_key::f10},
    {"Home", pc_key::home},
    {"ArrowUp", pc_key::up},
    {"PageUp", pc_key::page_up},
    {"ArrowLeft", pc_key::left},
    {"ArrowRight", pc_key::right},
    {"End", pc_key::end},
    {"ArrowDown", pc_key::down},
    {"PageDown", pc_key::page_down},
    {"Insert", pc_key::insert},
    {"Delete", pc_key::del},
    {"Numpad0", pc_key::keypad_0},
    {"Numpad1", pc_key::keypad_1},
    {"Numpad2", pc_key::keypad_2},
    {"Numpad3", pc_key::keypad_3},
    {"Numpad4", pc_key::keypad_4},
    {"Numpad5", pc_key::keypad_5},
    {"Numpad6", pc_key::keypad_6},
    {"Numpad7", pc_key::keypad_7},
    {"Numpad8", pc_key::keypad_8},
    {"Numpad9", pc_key::keypad_9},
    {"NumpadDecimal", pc_key::keypad_period},
    {"NumLock", pc_key::num_lock},
    {"CapsLock", pc_key::caps_lock},
    {"ScrollLock", pc_key::scroll_lock},
};

}  // namespace

pc_key pc_key_of_dom_code(const std::string& code) {
  for (const named_code& named : named_codes) {
    if (code == named.code) return named.key;
  }
  return pc_key::none;
}

int dom_key_character(const std::string& code, std::uint32_t typed) {
  // A space and anything outside ASCII fail this test and go on to the code. Capitals are lowered:
  // Q is 81, and 81 - 65 + 97 = 113, which is q.
  if (typed > ' ' && typed < 127) {
    return typed >= 'A' && typed <= 'Z' ? static_cast<int>(typed - 'A' + 'a') : static_cast<int>(typed);
  }
  // Alt on some desktops types a character of its own (Option on a Mac): the key's place tells.
  if (code.size() == 4 && code.compare(0, 3, "Key") == 0 && code[3] >= 'A' && code[3] <= 'Z') {
    return code[3] - 'A' + 'a';
  }
  if (code.size() == 6 && code.compare(0, 5, "Digit") == 0 && code[5] >= '0' && code[5] <= '9') return code[5];
  if (code == "Minus") return '-';
  if (code == "Equal") return '=';
  return -1;
}

key_translation translate_dom_key(const std::string& code, std::uint32_t typed, const pc_modifiers& held, bool repeat,
                                  int shift_state) {
  key_translation key =
      translate_pc_key(pc_key_of_dom_code(code), dom_key_character(code, typed), held, repeat, shift_state);
  // A press already pushed, used for full screen or a lock, or taken by the keypad stops here;
  // going on would overwrite its character and scan code.
  if (key.push || key.full_screen || key.locks_toggled != 0 || key.keypad_taken) return key;
  // Zero means the key typed no single character, and the held modifiers can also mean that no
  // text is typed.
  if (typed == 0 || !text_is_typed(held)) return key;
  const int character = unicode_to_cp437(typed);
  if (character <= 0) return key;  // a character the PC cannot show
  key.push = true;
  key.character = character;
  key.scan_code = scan_code_of_character(character);
  return key;
}
