#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

class picture : public testing::Test {
 protected:
  void SetUp() override { headless_reset(); }
  std::vector<std::uint32_t> frame;
  std::uint32_t at(int x, int y) const { return frame[static_cast<std::size_t>(y) * frame_width() + x]; }
};

constexpr std::array<std::uint32_t, 16> standard_colors = {
    0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
    0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

TEST_F(picture, sizes_by_mode) {
  struct size_case {
    int mode;
    int height;
  };
  for (size_case each : {size_case{0, 400}, size_case{9, 350}, size_case{12, 480}}) {
    if (each.mode == 0) {
      set_text_mode();
    } else {
      set_graphics_mode(each.mode);
    }
    EXPECT_EQ(screen_mode(), each.mode);
    EXPECT_EQ(frame_width(), 640);
    EXPECT_EQ(frame_height(), each.height);
    render_frame(frame, false);
    EXPECT_EQ(frame.size(), static_cast<std::size_t>(640 * each.height));
  }
}

TEST_F(picture, graphics_pixels_show_the_standard_colours_by_default) {
  set_graphics_mode(9);
  for (int color = 0; color < 16; ++color) pset(color, 0, color);
  render_frame(frame, false);
  for (int color = 0; color < 16; ++color) EXPECT_EQ(at(color, 0), standard_colors[color]) << color;
}

TEST_F(picture, palette_values_are_six_bit_rgbRGB) {
  set_graphics_mode(12);
  // The VGA battle table.
  set_palette({-1, 16, -1, 43, -1, -1, -1, 33, 40, -1, 24, -1, -1, -1, -1, 52});
  for (int color = 0; color < 16; ++color) pset(color, 0, color);
  render_frame(frame, false);
  EXPECT_EQ(at(1, 0), 0x005500u);
  EXPECT_EQ(at(3, 0), 0x55AAFFu);
  EXPECT_EQ(at(7, 0), 0x5500AAu);
  EXPECT_EQ(at(8, 0), 0x550055u);
  EXPECT_EQ(at(10, 0), 0x005555u);
  EXPECT_EQ(at(15, 0), 0xFF5500u);
  EXPECT_EQ(at(6, 0), 0xAA5500u);  // untouched entries keep their colour
  set_palette({12, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1});
  render_frame(frame, false);
  EXPECT_EQ(at(0, 0), 0xAA0055u);

  // A table of -1 only leaves the picture as it was.
  const std::vector<std::uint32_t> before = frame;
  const std::uint64_t version = frame_version();
  std::array<int, 16> none;
  none.fill(-1);
  set_palette(none);
  EXPECT_EQ(frame_version(), version);
  render_frame(frame, false);
  EXPECT_EQ(frame, before);

  // A mode switch brings the standard colours back.
  set_graphics_mode(12);
  pset(15, 0, 15);
  render_frame(frame, false);
  EXPECT_EQ(at(15, 0), 0xFFFFFFu);
}

TEST_F(picture, text_cells_use_the_font_and_the_palette) {
  set_text_mode();
  set_colors(14, 1);
  locate(2, 3);
  print_text(std::string(1, static_cast<char>(219)));  // full block: all ink
  print_text(" ");                                    // all paper
  render_frame(frame, false);
  EXPECT_EQ(at(16, 16), 0xFFFF55u);
  EXPECT_EQ(at(23, 31), 0xFFFF55u);
  EXPECT_EQ(at(24, 16), 0x0000AAu);
  EXPECT_EQ(at(0, 0), 0u);
  EXPECT_EQ(cell_character(2, 3), 219);
  EXPECT_EQ(cell_attribute(2, 4), 14 + 16);
}

TEST_F(picture, cursor_blinks_in_its_scan_lines_scaled_to_the_cell) {
  set_text_mode();
  set_colors(7, 0);
  locate(5, 10);  // cell pixels x 72..79, y 64..79
  set_cursor(true);
  render_frame(frame, true);
  // Default shape 6..7: the last four pixel rows of the cell.
  EXPECT_EQ(at(72, 75), 0u);
  EXPECT_EQ(at(72, 76), 0xAAAAAAu);
  EXPECT_EQ(at(79, 79), 0xAAAAAAu);
  render_frame(frame, false);  // the dark phase of the blink
  EXPECT_EQ(at(72, 79), 0u);

  set_cursor_shape(0, 7);
  render_frame(frame, true);
  EXPECT_EQ(at(72, 64), 0xAAAAAAu);
  set_cursor_shape(2, 3);
  render_frame(frame, true);
  EXPECT_EQ(at(72, 67), 0u);
  EXPECT_EQ(at(72, 68), 0xAAAAAAu);
  EXPECT_EQ(at(72, 71), 0xAAAAAAu);
  EXPECT_EQ(at(72, 72), 0u);

  set_cursor(false);
  render_frame(frame, true);
  EXPECT_EQ(at(72, 68), 0u);
}

// The deletion prompt edits a name over the battle screen: its cursor shows
// there as in text mode, underline or half block, and blinks.
TEST_F(picture, graphics_modes_show_the_text_cursor_in_the_cells_shape) {
  struct cursor_case {
    int mode, cell_height;
    int start, stop;
    int first_line, last_line;  // pixel rows of the cell the cursor covers
  };
  for (const cursor_case& c : {cursor_case{12, 16, 6, 7, 12, 15}, cursor_case{12, 16, 4, 7, 8, 15},
                               cursor_case{9, 14, 6, 7, 10, 13}, cursor_case{9, 14, 4, 7, 7, 13}}) {
    SCOPED_TRACE(testing::Message() << "mode " << c.mode << ", scan lines " << c.start << "-" << c.stop);
    set_graphics_mode(c.mode);
    locate(23, 41);  // cell pixels x 320..327
    set_colors(3, 0);
    print_text(" ");
    locate(23, 41);
    set_cursor_shape(c.start, c.stop);
    set_cursor(true);
    const int top = 22 * c.cell_height;
    render_frame(frame, true);
    for (int line = 0; line < c.cell_height; ++line) {
      const bool covered = line >= c.first_line && line <= c.last_line;
      EXPECT_EQ(at(320, top + line), covered ? 0x00AAAAu : 0u) << "line " << line;
      EXPECT_EQ(at(327, top + line), covered ? 0x00AAAAu : 0u) << "line " << line;
    }
    EXPECT_EQ(at(328, top + c.last_line), 0u);
    render_frame(frame, false);
    EXPECT_EQ(at(320, top + c.last_line), 0u);
    set_cursor(false);
    render_frame(frame, true);
    EXPECT_EQ(at(320, top + c.last_line), 0u);
  }
}

TEST_F(picture, version_moves_with_every_visible_change) {
  set_text_mode();
  std::uint64_t last = frame_version();
  auto changed = [&last] {
    const std::uint64_t now = frame_version();
    const bool moved = now != last;
    last = now;
    return moved;
  };
  print_text("a");
  EXPECT_TRUE(changed());
  locate(3, 3);
  EXPECT_TRUE(changed());
  set_cursor(true);
  EXPECT_TRUE(changed());
  set_cursor_shape(0, 7);
  EXPECT_TRUE(changed());
  set_graphics_mode(9);
  EXPECT_TRUE(changed());
  pset(5, 5, 3);
  EXPECT_TRUE(changed());
  set_colors(keep, 1);
  EXPECT_TRUE(changed());
  EXPECT_EQ(char_at(1, 1), ' ');
}

TEST_F(picture, border_colour_is_kept_as_rgb) {
  set_text_mode();
  EXPECT_EQ(border_rgb(), 0u);
  set_colors(keep, keep, 1);
  EXPECT_EQ(border_rgb(), 0x0000AAu);
  set_colors(3, 4);  // leaving the border as it is
  EXPECT_EQ(border_rgb(), 0x0000AAu);
  set_colors(keep, keep, 6);
  EXPECT_EQ(border_rgb(), 0xAA5500u);
}

}  // namespace

namespace {

// A host that renders only the changed areas keeps both cursor phases of
// its frame; after every step they must equal a full rendering.
void expect_incremental_frames_match(std::vector<std::uint32_t>& on, std::vector<std::uint32_t>& off, int step) {
  const frame_rect area = take_changed_area();
  render_frame_area(on, area, true);
  render_frame_area(off, area, false);
  std::vector<std::uint32_t> whole;
  render_frame(whole, true);
  ASSERT_EQ(on, whole) << "step " << step;
  render_frame(whole, false);
  ASSERT_EQ(off, whole) << "step " << step;
}

}  // namespace

TEST_F(picture, changed_areas_rendered_alone_give_the_whole_picture) {
  std::vector<std::uint32_t> on, off;
  int step = 0;
  auto check = [&] { expect_incremental_frames_match(on, off, ++step); };
  check();
  // Text mode: cells, colours, the cursor moving, showing and changing shape.
  locate(3, 78);
  set_cursor(true);
  check();
  set_colors(14, 1, keep);
  print_text("wraps onto the next row");
  check();
  locate(25, 80);
  print_text("xy");  // the last cell never scrolls
  check();
  set_cursor_shape(0, 7);
  new_line();
  check();
  tab_to(40);
  check();
  clear_screen();
  check();
  // Graphics modes: pixels, lines, circles, fills, text, palette, flashes.
  for (int mode : {9, 12}) {
    set_graphics_mode(mode);
    check();
    set_viewport(10, 71, 630, mode == 9 ? 348 : 478, 0, 8);
    set_world(0, 0, 1000, 1000);
    check();
    pset(500, 500, 14);
    check();
    line_to(900, 100, 4);
    check();
    circle(300, 300, 40, 6);
    paint(300, 300, 14, 6);
    check();
    locate(2, 30);
    print_text("Angle: 75");
    check();
    set_colors(keep, 3, keep);
    check();
    set_colors(keep, 0, keep);
    std::array<int, 16> table;
    table.fill(-1);
    table[4] = 36;
    set_palette(table);
    check();
    clear_screen();
    check();
  }
  set_text_mode();
  check();
}

TEST_F(picture, a_change_marks_only_its_own_pixels) {
  set_graphics_mode(12);
  take_changed_area();
  EXPECT_TRUE(take_changed_area().empty());
  pset(100, 200, 4);
  pset(103, 198, 4);
  const frame_rect two = take_changed_area();
  EXPECT_EQ(two.x, 100);
  EXPECT_EQ(two.y, 198);
  EXPECT_EQ(two.w, 4);
  EXPECT_EQ(two.h, 3);
  locate(3, 5);
  take_changed_area();
  print_text("A");  // a 16-pixel cell of VGA mode, and the cursor's next one
  const frame_rect cells = take_changed_area();
  EXPECT_EQ(cells.x, 32);
  EXPECT_EQ(cells.y, 32);
  EXPECT_EQ(cells.w, 16);
  EXPECT_EQ(cells.h, 16);
  // A colour of the palette shows everywhere: all of it changes.
  set_colors(keep, 1, keep);
  const frame_rect all = take_changed_area();
  EXPECT_EQ(all.w, 640);
  EXPECT_EQ(all.h, 480);
}
