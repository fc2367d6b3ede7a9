// The window's picture drawn in software: the frame scaled into a canvas of
// window pixels, repainted only where something changed, with the mouse
// pointer drawn over it. Without a graphics processor a blinking cursor
// then costs a cell, not a whole window.
//
// Scaling is sharp at every size: each frame pixel is first repeated the
// largest whole number of times that fits (2 x 2 blocks in a 1300 x 1000
// window), and that picture is then brought to the final size smoothly, by
// linear interpolation. A step between two frame pixels is then at most one
// window pixel soft, and every pixel keeps the same width. Repeating pixels
// alone (nearest neighbour) would make some columns and rows one window
// pixel wider than others at odd sizes: letters of uneven stroke, and the
// shaded backgrounds of the text screens striped with bands.
#pragma once

#include <cstdint>
#include <vector>

#include "hosts/common/frame_fit.h"

struct pixel_rect {
  int x = 0, y = 0, w = 0, h = 0;
  bool empty() const { return w <= 0 || h <= 0; }
};

// Where one window column (or row) takes its colour from: frame pixel a,
// mixed with b by weight / 256; a is -1 outside the picture.
struct scale_tap {
  int a = -1, b = -1;
  unsigned weight = 0;
};

struct window_canvas {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;  // 0xRRGGBB, row by row
  fit_rect fit;
  // The taps for the frame size they were worked out for.
  int taps_frame_width = 0, taps_frame_height = 0;
  std::vector<scale_tap> column_taps, row_taps;
};

// Resizes the canvas to the window and places the picture in it.
void canvas_resize(window_canvas& canvas, int width, int height);

// The smallest rectangle of frame pixels in which two frames of the same size differ.
pixel_rect frame_change(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                        int frame_width, int frame_height);

// The same within `area` only: the smallest part of it in which they differ.
pixel_rect frame_change_within(const std::vector<std::uint32_t>& before, const std::vector<std::uint32_t>& after,
                               int frame_width, int frame_height, const pixel_rect& area);

// Copies `area` of one frame into another of the same size.
void frame_copy(std::vector<std::uint32_t>& to, const std::vector<std::uint32_t>& from, int frame_width,
                const pixel_rect& area);

// The window pixels that show a rectangle of frame pixels, blends included.
pixel_rect window_area_of(window_canvas& canvas, const pixel_rect& frame_area, int frame_width, int frame_height);

// Paints a rectangle of the canvas from the frame (black around the picture).
void canvas_paint(window_canvas& canvas, const pixel_rect& area, const std::vector<std::uint32_t>& frame,
                  int frame_width, int frame_height);

// Draws the pointer arrow with its tip at (x, y), each arrow pixel `scale`
// window pixels wide; returns the rectangle it covers (clipped).
pixel_rect canvas_draw_pointer(window_canvas& canvas, int x, int y, int scale);

pixel_rect rect_union(const pixel_rect& a, const pixel_rect& b);
