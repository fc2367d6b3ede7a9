// One-line text field editor; results in edit_text and edit_exit_key.
#pragma once

void edit_line(int row, int column, int width, int fg, int bg);
