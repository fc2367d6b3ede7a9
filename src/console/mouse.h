// The mouse driver in text-cell terms of the battle graphics mode.
#pragma once

void mouse_init();
void mouse_show();
void mouse_hide();
void mouse_read();
void mouse_move_to(int row, int column);
void mouse_confine(int top_row, int left_column, int bottom_row, int right_column);
