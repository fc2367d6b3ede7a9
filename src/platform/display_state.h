// The emulated video adapter behind display.h and the picture half of
// machine.h: text cells, the graphics framebuffer, palette, cursor, viewport,
// world window and pen. Shared by the display_*.cpp files only.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

inline constexpr int screen_columns = 80;
inline constexpr int max_text_rows = 30;
inline constexpr int frame_storage_width = 640;
inline constexpr int frame_storage_height = 480;

struct text_cell {
  std::uint8_t character = 32;
  std::uint8_t attribute = 7;  // foreground + 16 x background
};

struct video_adapter {
  int mode = 0;  // 0 text, 9 or 12
  int rows = 25;
  int pixel_width = 640;   // graphics modes only
  int pixel_height = 350;  // 350 or 480
  int cell_height = 16;    // pixel rows of a text row: 14 in mode 9, 16 otherwise

  std::array<text_cell, max_text_rows * screen_columns> cells{};
  std::vector<std::uint8_t> pixels =
      std::vector<std::uint8_t>(frame_storage_width * frame_storage_height, 0);
  std::array<int, 16> palette{};  // 6-bit rgbRGB per attribute

  int foreground = 7;
  int background = 0;      // text mode: 0..7
  int border_value = 0;    // 6-bit colour of the overscan

  int cursor_row = 1;
  int cursor_column = 1;
  bool cursor_visible = false;
  int cursor_start = 6;
  int cursor_stop = 7;

  // Clipping viewport, inclusive screen pixels.
  int view_x1 = 0, view_y1 = 0, view_x2 = 639, view_y2 = 349;
  bool world_set = false;
  double world_x1 = 0, world_y1 = 0, world_x2 = 1, world_y2 = 1;
  // The pen in the coordinates the program uses (world, or viewport pixels).
  double pen_x = 0, pen_y = 0;

  std::uint64_t version = 1;
  // Frame pixels changed since a host last took them (take_changed_area),
  // inclusive; nothing when changed_x1 > changed_x2.
  int changed_x1 = 0, changed_y1 = 0, changed_x2 = -1, changed_y2 = -1;
};

extern video_adapter video;

// The standard EGA colours of attributes 0..15.
extern const std::array<int, 16> default_palette;

// 0xRRGGBB of a 6-bit rgbRGB colour value.
std::uint32_t rgb_of_color_value(int value);

inline void picture_changed() { ++video.version; }

// Frame pixels (x1, y1)-(x2, y2), inclusive, show something new.
inline void mark_changed(int x1, int y1, int x2, int y2) {
  if (video.changed_x1 > video.changed_x2) {
    video.changed_x1 = x1;
    video.changed_y1 = y1;
    video.changed_x2 = x2;
    video.changed_y2 = y2;
    return;
  }
  if (x1 < video.changed_x1) video.changed_x1 = x1;
  if (y1 < video.changed_y1) video.changed_y1 = y1;
  if (x2 > video.changed_x2) video.changed_x2 = x2;
  if (y2 > video.changed_y2) video.changed_y2 = y2;
}
// Every pixel may look different: a new mode, palette or border colour.
inline void mark_all_changed() { mark_changed(0, 0, frame_storage_width - 1, frame_storage_height - 1); }
// The text cursor's cell, where its blink shows.
void mark_cursor_cell();

// Screen pixel access with the viewport clip.
inline bool inside_viewport(long x, long y) {
  return x >= video.view_x1 && x <= video.view_x2 && y >= video.view_y1 && y <= video.view_y2;
}
inline void plot_clipped(long x, long y, int color) {
  if (inside_viewport(x, y)) {
    video.pixels[static_cast<std::size_t>(y) * frame_storage_width + static_cast<std::size_t>(x)] =
        static_cast<std::uint8_t>(color & 15);
    mark_changed(static_cast<int>(x), static_cast<int>(y), static_cast<int>(x), static_cast<int>(y));
  }
}

// Program coordinates to screen pixels and back (no rounding on the way back).
long pixel_x_of(double x);
long pixel_y_of(double y);
double coordinate_x_of(long pixel_x);
double coordinate_y_of(long pixel_y);

// Straight line between screen pixels, clipped to the viewport.
void draw_pixel_line(long x1, long y1, long x2, long y2, int color);

// Back to the defaults of a freshly set mode.
void reset_adapter(int mode);
void clear_all_cells(int attribute);

// Pixels per unit of the world window along x and y.
double world_scale_x();
double world_scale_y();
