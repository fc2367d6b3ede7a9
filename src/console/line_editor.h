// One-line text field editor.
#pragma once

#include <string>

struct edited_line {
  std::string text;  // as typed, untrimmed
  int exit_key = 0;  // key::enter or key::escape
};

// Edits a field of `width` cells from (row, column) in fg on bg until Enter
// or Esc. While it runs, and after it, the field's text is also in edit_text
// and the key that ended it in edit_exit_key, where the state dump shows them.
edited_line edit_line(int row, int column, int width, int fg, int bg);
