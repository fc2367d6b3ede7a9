#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class drawing : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    set_graphics_mode(9);
  }
};

// The battlefield of the EGA screen: 1000 x 1000 world units, y upward.
void battlefield() {
  set_viewport(10, 71, 630, 348, 0, 8);
  set_world(0, 0, 1000, 1000);
}

int count_pixels(int color) {
  int count = 0;
  for (int y = 0; y < frame_height(); ++y)
    for (int x = 0; x < frame_width(); ++x) count += pixel_attribute(x, y) == color;
  return count;
}

TEST_F(drawing, world_window_maps_onto_the_viewport_with_y_upward) {
  battlefield();
  pset(0, 0, 1);
  pset(1000, 1000, 2);
  pset(1000, 0, 3);
  EXPECT_EQ(pixel_attribute(10, 348), 1);
  EXPECT_EQ(pixel_attribute(630, 71), 2);
  EXPECT_EQ(pixel_attribute(630, 348), 3);

  // One world unit per pixel, so that exact halves show the rounding.
  set_world(0, 0, 620, 277);
  pset(15.5, 0, 4);  // 25.5 -> 26
  pset(16.5, 0, 5);  // 26.5 -> 26
  pset(0, 0.5, 6);   // 347.5 -> 348
  pset(0, 1.5, 7);   // 346.5 -> 346
  EXPECT_EQ(pixel_attribute(26, 348), 5);
  EXPECT_EQ(pixel_attribute(27, 348), 0);
  EXPECT_EQ(pixel_attribute(10, 348), 6);
  EXPECT_EQ(pixel_attribute(10, 346), 7);
}

TEST_F(drawing, without_a_world_pixels_count_from_the_viewport_corner) {
  set_viewport(100, 50, 199, 149, 0, 8);
  pset(0, 0, 9);
  pset(99, 99, 62);  // a colour number keeps its low four bits
  EXPECT_EQ(pixel_attribute(100, 50), 9);
  EXPECT_EQ(pixel_attribute(199, 149), 14);
}

TEST_F(drawing, viewport_is_filled_framed_and_clips) {
  set_viewport(100, 50, 199, 149, 2, 8);
  EXPECT_EQ(pixel_attribute(100, 50), 2);
  EXPECT_EQ(pixel_attribute(199, 149), 2);
  EXPECT_EQ(pixel_attribute(99, 50), 8);
  EXPECT_EQ(pixel_attribute(200, 149), 8);
  EXPECT_EQ(pixel_attribute(150, 49), 8);
  EXPECT_EQ(pixel_attribute(150, 150), 8);
  EXPECT_EQ(pixel_attribute(98, 50), 0);

  pset(-1, 10, 4);
  pset(100, 10, 4);
  pset(50, -1, 4);
  pset(50, 100, 4);
  EXPECT_EQ(count_pixels(4), 0);
  EXPECT_EQ(pixel_attribute(99, 60), 8);

  // clear_screen in a graphics mode wipes the viewport only.
  pset(10, 10, 5);
  clear_screen();
  EXPECT_EQ(pixel_attribute(110, 60), 0);
  EXPECT_EQ(pixel_attribute(99, 60), 8);

  // A frame at the screen's edge is cut off there.
  set_viewport(0, 0, 639, 349, 1, 8);
  EXPECT_EQ(count_pixels(1), 640 * 350);
}

TEST_F(drawing, line_runs_from_the_pen_and_is_clipped) {
  set_viewport(100, 50, 199, 149, 0, 8);
  pset(10, 10, 0);
  line_to(10, 20, 3);  // vertical
  for (int y = 60; y <= 70; ++y) EXPECT_EQ(pixel_attribute(110, y), 3);
  line_to(200, 20, 4);  // leaves the viewport to the right
  EXPECT_EQ(pixel_attribute(199, 70), 4);
  EXPECT_EQ(pixel_attribute(200, 70), 8);
  // The pen went on to (200, 20) all the same.
  line_to(200, 30, 5);
  EXPECT_EQ(count_pixels(5), 0);
  line_to(90, 30, 6);
  EXPECT_EQ(pixel_attribute(190, 80), 6);
  EXPECT_EQ(pixel_attribute(199, 80), 6);
  // A diagonal steps one pixel in each direction.
  pset(0, 0, 0);
  line_to(5, 5, 7);
  for (int k = 0; k <= 5; ++k) EXPECT_EQ(pixel_attribute(100 + k, 50 + k), 7);
  EXPECT_EQ(count_pixels(7), 6);
}

TEST_F(drawing, turtle_moves_in_pixels_and_draws_in_its_colour) {
  set_viewport(100, 50, 299, 249, 0, 8);
  pset(50, 50, 0);  // pixel (150, 100)
  draw_turtle("C4 r10 Bd5 l 3 e2 c2h");
  EXPECT_EQ(pixel_attribute(150, 100), 4);
  EXPECT_EQ(pixel_attribute(160, 100), 4);
  EXPECT_EQ(pixel_attribute(160, 101), 0);  // the blind move drew nothing
  EXPECT_EQ(pixel_attribute(157, 105), 4);
  EXPECT_EQ(pixel_attribute(158, 104), 4);  // e2: up and right
  EXPECT_EQ(pixel_attribute(158, 102), 2);  // h with the default count of 1
  // The pen is left on the last point: r0 plots it.
  draw_turtle("c5 r0");
  EXPECT_EQ(pixel_attribute(158, 102), 5);
  EXPECT_EQ(count_pixels(5), 1);

  pset(50, 50, 0);
  draw_turtle("c6 f3 g3 u6 d");
  EXPECT_EQ(pixel_attribute(153, 103), 6);
  EXPECT_EQ(pixel_attribute(150, 106), 6);
  EXPECT_EQ(pixel_attribute(150, 101), 6);
}

TEST_F(drawing, turtle_move_leaving_the_viewport_is_clipped_but_the_pen_goes_on) {
  set_viewport(100, 50, 199, 149, 0, 8);
  pset(50, 50, 0);                // pixel (150, 100)
  draw_turtle("c4 r80 d10 l60");  // out to x = 230 and back in along y = 110
  EXPECT_EQ(pixel_attribute(199, 100), 4);
  EXPECT_EQ(pixel_attribute(200, 100), 8);
  EXPECT_EQ(pixel_attribute(170, 110), 4);
  EXPECT_EQ(pixel_attribute(169, 110), 0);
  EXPECT_EQ(pixel_attribute(199, 110), 4);
  draw_turtle("c5 r0");
  EXPECT_EQ(pixel_attribute(170, 110), 5);
}

TEST_F(drawing, turtle_pen_returns_to_world_coordinates) {
  battlefield();
  pset(500, 600, 0);  // pixel (320, 181.8 -> 182)
  draw_turtle("br6 bu6");
  line_to(500, 600, 3);  // back along the diagonal to the start
  for (int k = 0; k <= 6; ++k) EXPECT_EQ(pixel_attribute(320 + k, 182 - k), 3);
  EXPECT_EQ(count_pixels(3), 7);
  // Moves far outside come back all the same.
  pset(500, 600, 0);
  draw_turtle("bu2000 bd2000 c9 r0");
  EXPECT_EQ(pixel_attribute(320, 182), 9);
}

TEST_F(drawing, paint_fills_up_to_the_border_colour) {
  set_viewport(100, 50, 299, 249, 0, 8);
  // A diamond of diagonal (8-connected) lines must hold a 4-connected fill.
  pset(50, 50, 0);
  draw_turtle("c4 e20 f20 g20 h20");
  pset(60, 50, 12);  // a pixel of another colour inside is filled over
  pset(52, 50, 2);   // and so is one that already has the fill colour
  paint(70, 45, 2, 4);
  EXPECT_EQ(pixel_attribute(170, 95), 2);
  EXPECT_EQ(pixel_attribute(160, 100), 2);
  EXPECT_EQ(pixel_attribute(189, 100), 2);
  EXPECT_EQ(pixel_attribute(170, 81), 2);
  EXPECT_EQ(count_pixels(12), 0);
  // Outside the diamond nothing changed.
  EXPECT_EQ(pixel_attribute(160, 89), 0);
  EXPECT_EQ(pixel_attribute(149, 100), 0);
  EXPECT_EQ(pixel_attribute(191, 100), 0);
  EXPECT_EQ(count_pixels(2), 2 * 19 * 20 + 1);  // |dx| + |dy| <= 19
}

TEST_F(drawing, paint_on_a_border_pixel_changes_nothing) {
  set_viewport(100, 50, 299, 249, 0, 8);
  pset(10, 10, 0);
  draw_turtle("c4 r20 d20 l20 u20");
  const std::uint64_t before = frame_version();
  paint(10, 15, 2, 4);
  EXPECT_EQ(count_pixels(2), 0);
  EXPECT_EQ(frame_version(), before);
  // Outside the viewport it paints nothing either.
  paint(-5, 15, 2, 4);
  EXPECT_EQ(count_pixels(2), 0);
}

TEST_F(drawing, paint_without_a_border_stops_at_the_viewport) {
  set_viewport(100, 50, 199, 149, 0, 8);
  pset(30, 30, 4);
  paint(50, 50, 3, 4);
  EXPECT_EQ(count_pixels(3), 100 * 100 - 1);
  EXPECT_EQ(pixel_attribute(99, 100), 8);
  EXPECT_EQ(pixel_attribute(130, 80), 4);
  // Fill and border may be the same colour.
  paint(50, 50, 4, 4);
  EXPECT_EQ(count_pixels(4), 100 * 100);
}

// The plainest fill there is, to hold paint against: every pixel 4-connected
// to the start inside the viewport that is not of the border colour.
std::vector<int> reference_fill(int x1, int y1, int x2, int y2, int sx, int sy, int fill, int border) {
  const int w = frame_width(), h = frame_height();
  std::vector<int> picture(static_cast<std::size_t>(w) * h);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) picture[static_cast<std::size_t>(y) * w + x] = pixel_attribute(x, y);
  if (sx < x1 || sx > x2 || sy < y1 || sy > y2 || picture[static_cast<std::size_t>(sy) * w + sx] == border)
    return picture;
  std::vector<bool> seen(picture.size());
  std::vector<std::pair<int, int>> todo{{sx, sy}};
  seen[static_cast<std::size_t>(sy) * w + sx] = true;
  while (!todo.empty()) {
    const auto [x, y] = todo.back();
    todo.pop_back();
    picture[static_cast<std::size_t>(y) * w + x] = fill;
    const int nx[4] = {x - 1, x + 1, x, x}, ny[4] = {y, y, y - 1, y + 1};
    for (int k = 0; k < 4; ++k) {
      if (nx[k] < x1 || nx[k] > x2 || ny[k] < y1 || ny[k] > y2) continue;
      const std::size_t at = static_cast<std::size_t>(ny[k]) * w + nx[k];
      if (seen[at] || picture[at] == border) continue;
      seen[at] = true;
      todo.push_back({nx[k], ny[k]});
    }
  }
  return picture;
}

TEST_F(drawing, paint_fills_exactly_what_a_plain_flood_fill_fills) {
  // Noise of every density (mazes, combs, lone gaps), outlines, pixels that
  // already have the fill colour, starts in a corner, on the edge and on a
  // border pixel; the same shapes in a clipped viewport and in VGA mode.
  std::uint32_t seed = 12345;
  auto next = [&seed](int n) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<int>((seed >> 8) % static_cast<std::uint32_t>(n));
  };
  for (int round = 0; round < 60; ++round) {
    set_graphics_mode(round % 3 == 2 ? 12 : 9);
    const int x1 = round % 2 == 0 ? 0 : next(100), y1 = round % 2 == 0 ? 0 : next(80);
    const int x2 = round % 2 == 0 ? 639 : x1 + 20 + next(300),
              y2 = round % 2 == 0 ? frame_height() - 1 : y1 + 20 + next(200);
    set_viewport(x1, y1, x2, y2, next(16), next(16));
    const int w = x2 - x1 + 1, h = y2 - y1 + 1;
    const int border = next(16), fill = next(16);
    const int density = 5 + next(60);
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        if (next(100) < density) pset(x, y, next(4) == 0 ? fill : next(3) == 0 ? next(16) : border);
    for (int k = 0; k < 3; ++k) circle(next(w), next(h), 5 + next(60), border);
    pset(next(w), next(h), border);
    draw_turtle("c" + std::to_string(border) + " e30 f30 g30 h30 bu5 r40 d3 l40");
    const int sx = round % 5 == 0 ? 0 : next(w), sy = round % 5 == 0 ? h - 1 : next(h);
    const std::vector<int> expected = reference_fill(x1, y1, x2, y2, x1 + sx, y1 + sy, fill, border);
    paint(sx, sy, fill, border);
    for (int y = 0; y < frame_height(); ++y)
      for (int x = 0; x < frame_width(); ++x)
        ASSERT_EQ(pixel_attribute(x, y), expected[static_cast<std::size_t>(y) * frame_width() + x])
            << "round " << round << " at " << x << ", " << y;
  }
}

// Extent of the circle's pixels around its centre.
struct extent {
  int left, right, up, down;
};

extent measure(int color, int cx, int cy) {
  extent e{0, 0, 0, 0};
  for (int y = 0; y < frame_height(); ++y) {
    for (int x = 0; x < frame_width(); ++x) {
      if (pixel_attribute(x, y) != color) continue;
      e.left = std::max(e.left, cx - x);
      e.right = std::max(e.right, x - cx);
      e.up = std::max(e.up, cy - y);
      e.down = std::max(e.down, y - cy);
    }
  }
  return e;
}

TEST_F(drawing, circle_radius_counts_along_x_and_looks_round) {
  struct circle_case {
    int mode;
    int bottom;
    int vertical;  // pixels for a horizontal radius of 62
  };
  // 4/3 x 350/640 = 0.729 in mode 9: 45.2 rows; square pixels in mode 12.
  for (circle_case each : {circle_case{9, 348, 45}, circle_case{12, 478, 62}}) {
    SCOPED_TRACE(each.mode);
    set_graphics_mode(each.mode);
    set_viewport(10, 71, 630, each.bottom, 0, 8);
    set_world(0, 0, 1000, 1000);
    circle(500, 600, 100, 3);  // 62 pixels across
    const int cy = static_cast<int>(std::lrint(each.bottom - 0.6 * (each.bottom - 71)));
    const extent e = measure(3, 320, cy);
    EXPECT_EQ(e.left, 62);
    EXPECT_EQ(e.right, 62);
    EXPECT_EQ(e.up, each.vertical);
    EXPECT_EQ(e.down, each.vertical);
    EXPECT_EQ(pixel_attribute(320, cy - each.vertical), 3);
    EXPECT_EQ(pixel_attribute(382, cy), 3);
    // Without a colour it draws in the foreground colour, and the pen is at the centre.
    set_colors(5);
    circle(500, 600, 50);
    EXPECT_EQ(pixel_attribute(351, cy), 5);
    draw_turtle("c6 r0");
    EXPECT_EQ(pixel_attribute(320, cy), 6);
  }
}

TEST_F(drawing, circle_outlines_are_closed_at_every_size) {
  for (int mode : {9, 12}) {
    for (int r = 0; r <= 60; ++r) {
      SCOPED_TRACE(testing::Message() << "mode " << mode << " r " << r);
      set_graphics_mode(mode);
      circle(320, 170, r, 4);
      // Painting outside the circle must not reach its centre.
      paint(0, 0, 2, 4);
      EXPECT_NE(pixel_attribute(320, 170), 2);
      // Symmetric about both axes.
      for (int dy = 0; dy <= r; ++dy) {
        for (int dx = 0; dx <= r; ++dx) {
          const int c = pixel_attribute(320 + dx, 170 + dy);
          ASSERT_EQ(pixel_attribute(320 - dx, 170 + dy), c);
          ASSERT_EQ(pixel_attribute(320 + dx, 170 - dy), c);
        }
      }
    }
  }
}

TEST_F(drawing, drawing_in_text_mode_does_nothing) {
  set_text_mode();
  pset(10, 10, 4);
  line_to(100, 100, 4);
  circle(50, 50, 10, 4);
  paint(50, 50, 4, 4);
  draw_turtle("c4 r10");
  set_viewport(0, 0, 10, 10, 4, 4);
  EXPECT_EQ(pixel_attribute(10, 10), -1);
  EXPECT_EQ(char_at(1, 1), ' ');
}

}  // namespace
