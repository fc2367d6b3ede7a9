// Display services of the emulated PC: the 80 x 25 text screen and the
// 16-colour graphics modes 9 (640 x 350) and 12 (640 x 480).
//
// Rows and columns count from 1. Colours are attributes 0..15 (foreground)
// and 0..7 (background); drawing colours keep only their low four bits.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/colours.h"

// Pass for an argument of set_colors or locate that is to stay as it is.
inline constexpr int keep = -32768;

// Text screen
void set_text_mode();
// In a graphics mode fg is the default drawing colour and bg is the 6-bit
// display colour of attribute 0: this is how the whole sky flashes.
void set_colors(int fg, int bg = keep, int border = keep);
void clear_screen();  // the viewport only, in a graphics mode
void locate(int row, int column = keep);
void set_cursor(bool visible);
void set_cursor_shape(int start_line, int stop_line);  // scan lines 0..7
void print_text(const std::string& text);  // never scrolls
void new_line();
void print_spaces(int n);
void tab_to(int column);
int char_at(int row, int column);

// Graphics
void set_graphics_mode(int mode);  // 9 or 12
// Pixel rows of a text row in a mode: 14 in mode 9, 16 in mode 12 (and in
// the text mode's picture).
int text_row_height(int mode);
void set_palette(const std::array<int, 16>& table);  // -1 keeps an entry
void set_viewport(int x1, int y1, int x2, int y2, int fill, int border);
void set_world(double wx1, double wy1, double wx2, double wy2);
void pset(double x, double y, int color);
void pset(double x, double y);  // current foreground colour
void line_to(double x, double y, int color);
void circle(double x, double y, double r, int color);
void circle(double x, double y, double r);
void paint(double x, double y, int fill, int border);
void draw_turtle(const std::string& commands);

// Numeric display patterns: "##" fields, "&" string fields, literal text.
struct print_value {
  bool is_text = false;
  double number = 0;
  std::string text;
  print_value(double n) : number(n) {}
  print_value(int n) : number(n) {}
  print_value(const std::string& s) : is_text(true), text(s) {}
  print_value(const char* s) : is_text(true), text(s) {}
};
std::string format_using(const std::string& pattern, const std::vector<print_value>& values);
void print_using(const std::string& pattern, const std::vector<print_value>& values);
