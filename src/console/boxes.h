// Framed boxes, drop shadows and the shaded screen background. Each leaves
// the current colours at the last ones it used.
#pragma once

void draw_box(int top, int left, int bottom, int right, int fg, int bg);
void draw_shadow_box(int top, int left, int bottom, int right, int fg, int bg);
void fill_background(int fg, int bg, int border);
