// Turtle-drawing strings: moves in screen pixels from the pen, whatever the
// world window.
#include <cctype>

#include "platform/display.h"
#include "platform/display_state.h"

void draw_turtle(const std::string& commands) {
  // The pen starts on its pixel so that every move is a whole number of
  // pixels from there; clipping never shortens a move.
  long x = pixel_x_of(video.pen_x);
  long y = pixel_y_of(video.pen_y);
  int color = video.foreground;
  bool blind = false;  // the B prefix: the next move only moves the pen
  std::size_t at = 0;
  while (at < commands.size()) {
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(commands[at++])));
    if (letter == ' ') continue;
    long count = 1;
    std::size_t digits = at;
    while (digits < commands.size() && commands[digits] == ' ') ++digits;
    if (digits < commands.size() && std::isdigit(static_cast<unsigned char>(commands[digits]))) {
      count = 0;
      while (digits < commands.size() && std::isdigit(static_cast<unsigned char>(commands[digits]))) {
        if (count < 100000) count = count * 10 + (commands[digits] - '0');
        ++digits;
      }
      at = digits;
    }
    long step_x = 0;
    long step_y = 0;
    switch (letter) {
      case 'B': blind = true; continue;
      case 'C': color = static_cast<int>(count & 15); continue;
      case 'U': step_y = -1; break;
      case 'D': step_y = 1; break;
      case 'L': step_x = -1; break;
      case 'R': step_x = 1; break;
      case 'E': step_x = 1; step_y = -1; break;
      case 'F': step_x = 1; step_y = 1; break;
      case 'G': step_x = -1; step_y = 1; break;
      case 'H': step_x = -1; step_y = -1; break;
      default: continue;  // not a command of this language
    }
    const long to_x = x + step_x * count;
    const long to_y = y + step_y * count;
    if (!blind && video.mode != 0) draw_pixel_line(x, y, to_x, to_y, color);
    blind = false;
    x = to_x;
    y = to_y;
  }
  video.pen_x = coordinate_x_of(x);
  video.pen_y = coordinate_y_of(y);
  picture_changed();
}
