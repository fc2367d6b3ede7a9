// How the window shows the picture: the largest 4:3 area, sharp at every
// size, partial repaints that match full ones, the pointer over it all.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/common/frame_fit.h"
#include "hosts/common/pointer_arrow.h"
#include "hosts/common/window_canvas.h"

namespace {

TEST(window_picture, the_picture_fills_the_largest_4_by_3_area_of_the_window) {
  const struct {
    int window_w, window_h;
    fit_rect fit;
  } cases[] = {
      {640, 480, {0, 0, 640, 480}},       {1280, 960, {0, 0, 1280, 960}},     {1100, 900, {0, 37, 1100, 825}},
      {1300, 1000, {0, 12, 1300, 975}},   {1920, 1080, {240, 0, 1440, 1080}}, {1280, 1024, {0, 32, 1280, 960}},
      {2560, 1440, {320, 0, 1920, 1440}}, {800, 400, {133, 0, 533, 400}},     {400, 600, {0, 150, 400, 300}},
      {1001, 751, {0, 0, 1001, 750}},     {320, 240, {0, 0, 320, 240}},       {1, 1, {0, 0, 1, 1}},
  };
  for (const auto& c : cases) {
    const fit_rect f = fit_picture(c.window_w, c.window_h);
    EXPECT_EQ(f.x, c.fit.x) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(f.y, c.fit.y) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(f.w, c.fit.w) << c.window_w << "x" << c.window_h;
    EXPECT_EQ(f.h, c.fit.h) << c.window_w << "x" << c.window_h;
  }
}

TEST(window_picture, pointer_positions_survive_the_trip_to_the_window_and_back) {
  for (const fit_rect fit : {fit_picture(640, 480), fit_picture(1300, 1000), fit_picture(1920, 1080)}) {
    for (const auto& [width, height] : {std::pair{640, 200}, std::pair{640, 350}, std::pair{640, 480}}) {
      for (int y = 0; y < height; y += 7) {
        for (int x = 0; x < width; x += 13) {
          int wx = 0, wy = 0, bx = 0, by = 0;
          driver_to_window(fit, x, y, width, height, wx, wy);
          window_to_driver(fit, wx, wy, width, height, bx, by);
          ASSERT_EQ(bx, x) << fit.w << " " << height;
          ASSERT_EQ(by, y) << fit.w << " " << height;
        }
      }
    }
  }
  // Beyond the picture the pointer stops at its edge.
  const fit_rect fit = fit_picture(1300, 1000);
  int x = 0, y = 0;
  window_to_driver(fit, 0, 0, 640, 200, x, y);
  EXPECT_EQ(x * 1000 + y, 0);
  window_to_driver(fit, 1299, 999, 640, 200, x, y);
  EXPECT_EQ(x, 639);
  EXPECT_EQ(y, 199);
}

std::vector<std::uint32_t> pattern(int width, int height, std::uint32_t seed) {
  std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * height);
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint32_t>((i + seed) * 2654435761u) & 0xFFFFFF;
  return pixels;
}

std::uint32_t canvas_at(const window_canvas& canvas, int x, int y) {
  return canvas.pixels[static_cast<std::size_t>(y) * canvas.width + x];
}

TEST(window_picture, at_whole_multiples_every_frame_pixel_is_a_sharp_block) {
  window_canvas canvas;
  canvas_resize(canvas, 1300, 960);  // 2 x 2 blocks, black bars left and right
  const std::vector<std::uint32_t> frame = pattern(640, 480, 1);
  canvas_paint(canvas, pixel_rect{0, 0, 1300, 960}, frame, 640, 480);
  for (int y = 0; y < 960; y += 3) {
    for (int x = 0; x < 1300; x += 5) {
      const bool inside = x >= 10 && x < 1290;
      const std::uint32_t expected = inside ? frame[(y / 2) * 640 + (x - 10) / 2] : 0;
      ASSERT_EQ(canvas_at(canvas, x, y), expected) << x << "," << y;
    }
  }
}

// At sizes between whole multiples a step from black to white is at most
// two window pixels soft, and every frame column shows equally wide.
TEST(window_picture, at_odd_sizes_edges_stay_sharp_and_columns_even) {
  for (const auto& [window_w, window_h] :
       {std::pair{1100, 900}, std::pair{1300, 1000}, std::pair{1920, 1080}, std::pair{900, 700}, std::pair{700, 525}}) {
    SCOPED_TRACE(testing::Message() << window_w << "x" << window_h);
    window_canvas canvas;
    canvas_resize(canvas, window_w, window_h);
    const fit_rect fit = canvas.fit;
    // One frame row of alternating black and white columns, repeated.
    std::vector<std::uint32_t> stripes(640 * 400);
    for (std::size_t i = 0; i < stripes.size(); ++i) stripes[i] = i % 2 ? 0xFFFFFF : 0;
    canvas_paint(canvas, pixel_rect{0, 0, window_w, window_h}, stripes, 640, 400);
    const int y = fit.y + fit.h / 2;
    // How much white each odd frame column puts into the row: the same for all.
    const double width = fit.w / 640.0;
    for (int column = 1; column < 639; column += 2) {
      // From the middle of the black column before to the middle of the one after.
      double white = 0;
      const int from = fit.x + static_cast<int>(std::lround((column - 0.5) * width));
      const int to = fit.x + static_cast<int>(std::lround((column + 1.5) * width));
      for (int x = from; x < to; ++x) white += (canvas_at(canvas, x, y) & 0xFF) / 255.0;
      ASSERT_NEAR(white, width, 0.25) << "column " << column;
    }

    // Half black, half white: the edge stands in the middle of the picture.
    std::vector<std::uint32_t> halves(640 * 400);
    for (std::size_t i = 0; i < halves.size(); ++i) halves[i] = i % 640 >= 320 ? 0xFFFFFF : 0;
    canvas_paint(canvas, pixel_rect{0, 0, window_w, window_h}, halves, 640, 400);
    int blended = 0, first_white = -1;
    for (int x = fit.x; x < fit.x + fit.w; ++x) {
      const std::uint32_t p = canvas_at(canvas, x, y);
      if (p != 0 && p != 0xFFFFFF) ++blended;
      if (p == 0xFFFFFF && first_white < 0) first_white = x;
    }
    EXPECT_LE(blended, 2);
    EXPECT_NEAR(first_white, fit.x + fit.w / 2, 2);
  }
}

TEST(window_picture, repainting_only_the_change_gives_the_full_picture) {
  for (const auto& [window_w, window_h] :
       {std::pair{1280, 960}, std::pair{1000, 700}, std::pair{800, 600}, std::pair{1100, 900}, std::pair{500, 400}}) {
    for (const int frame_h : {350, 400, 480}) {
      const std::vector<std::uint32_t> before = pattern(640, frame_h, 3);
      std::vector<std::uint32_t> after = before;
      for (int y = 101; y < 117; ++y) {
        for (int x = 37; x < 45; ++x) after[y * 640 + x] ^= 0x00FF00;
      }
      after[(frame_h - 1) * 640 + 639] ^= 1;  // and the very last pixel

      const pixel_rect change = frame_change(before, after, 640, frame_h);
      EXPECT_EQ(change.x, 37);
      EXPECT_EQ(change.y, 101);
      EXPECT_EQ(change.x + change.w, 640);
      EXPECT_EQ(change.y + change.h, frame_h);

      window_canvas partial, full;
      canvas_resize(partial, window_w, window_h);
      canvas_resize(full, window_w, window_h);
      canvas_paint(partial, pixel_rect{0, 0, window_w, window_h}, before, 640, frame_h);
      canvas_paint(partial, window_area_of(partial, change, 640, frame_h), after, 640, frame_h);
      canvas_paint(full, pixel_rect{0, 0, window_w, window_h}, after, 640, frame_h);
      ASSERT_EQ(partial.pixels, full.pixels) << window_w << "x" << window_h << " frame " << frame_h;
    }
  }
}

TEST(window_picture, unchanged_frames_need_no_repaint) {
  const std::vector<std::uint32_t> frame = pattern(640, 480, 9);
  EXPECT_TRUE(frame_change(frame, frame, 640, 480).empty());
  // A frame of another size (a mode change) is new everywhere.
  const pixel_rect all = frame_change(pattern(640, 400, 9), frame, 640, 480);
  EXPECT_EQ(all.w * all.h, 640 * 480);
}

TEST(window_picture, the_arrow_is_outlined_with_its_tip_at_the_hot_spot) {
  EXPECT_EQ(pointer_arrow_at(0, 0), arrow_pixel::outline);
  for (int y = 0; y < pointer_arrow_height; ++y) {
    for (int x = 0; x < pointer_arrow_width; ++x) {
      if (pointer_arrow_at(x, y) != arrow_pixel::fill) continue;
      for (const auto& [dx, dy] : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}}) {
        EXPECT_NE(pointer_arrow_at(x + dx, y + dy), arrow_pixel::clear) << x << "," << y;
      }
    }
  }

  window_canvas canvas;
  canvas_resize(canvas, 640, 480);
  std::vector<std::uint32_t> grey(640 * 480, 0x555555);
  canvas_paint(canvas, pixel_rect{0, 0, 640, 480}, grey, 640, 480);
  const pixel_rect drawn = canvas_draw_pointer(canvas, 100, 50, 2);
  EXPECT_EQ(drawn.x, 100);
  EXPECT_EQ(drawn.w, 2 * pointer_arrow_width);
  EXPECT_EQ(canvas.pixels[50 * 640 + 100], 0u);                 // outline at the tip
  EXPECT_EQ(canvas.pixels[(50 + 2 * 5) * 640 + 102], 0xFFFFFFu);  // filled inside
  EXPECT_EQ(canvas.pixels[50 * 640 + 104], 0x555555u);          // the picture shows beside the tip
  // At the window's corner the arrow is cut, not written past the canvas.
  const pixel_rect corner = canvas_draw_pointer(canvas, 635, 470, 2);
  EXPECT_EQ(corner.w, 5);
  EXPECT_EQ(corner.h, 10);
}

}  // namespace
