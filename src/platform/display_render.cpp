// The picture as the hosts show it: text cells through the 8 x 16 font, or
// the framebuffer, both through the palette.
#include <algorithm>

#include "platform/display_state.h"
#include "platform/machine.h"

int screen_mode() { return video.mode; }

int frame_width() { return 640; }

// Text mode ignores pixel_height: 400 lines are 25 rows of 16. The graphics modes show only the
// first 350 or 480 lines of the stored framebuffer.
int frame_height() { return video.mode == 0 ? 400 : video.pixel_height; }

std::uint64_t frame_version() { return video.version; }

std::uint32_t border_rgb() { return rgb_of_color_value(video.border_value); }

// Gives -1 in text mode and outside the visible frame. Rows are found by the storage width, as
// everywhere that indexes video.pixels.
int pixel_attribute(int x, int y) {
  if (video.mode == 0 || x < 0 || y < 0 || x >= video.pixel_width || y >= video.pixel_height) return -1;
  return video.pixels[static_cast<std::size_t>(y) * frame_storage_width + static_cast<std::size_t>(x)];
}

bool text_cursor_shown() { return video.cursor_visible && video.cursor_start <= video.cursor_stop; }

// Reading the area also empties it, so each change is handed out once and a second call with no
// new marks gives an empty rectangle. The clamp is needed because marks may exceed the frame:
// mark_all_changed covers 480 lines, which in a 350-line mode becomes 640 x 350.
frame_rect take_changed_area() {
  frame_rect area;
  if (video.changed_x1 <= video.changed_x2) {
    const int x1 = std::max(video.changed_x1, 0), y1 = std::max(video.changed_y1, 0);
    const int x2 = std::min(video.changed_x2, frame_width() - 1), y2 = std::min(video.changed_y2, frame_height() - 1);
    area = frame_rect{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
    // A mark wholly outside the frame has a size of zero or less after clamping.
    if (area.empty()) area = frame_rect{};
  }
  video.changed_x1 = 0;
  video.changed_y1 = 0;
  video.changed_x2 = -1;
  video.changed_y2 = -1;
  return area;
}

// The text cursor in its cell's foreground colour, its scan lines counted in
// eighths of the cell. The graphics modes show it too, though the adapter
// drew none there: a name typed over the battle screen needs to show where
// the typing goes.
frame_rect cursor_area() {
  if (!text_cursor_shown()) return frame_rect{};
  const int height = video.mode == 0 ? 16 : video.cell_height;
  const int first = video.cursor_start * height / 8;
  const int last = (video.cursor_stop + 1) * height / 8 - 1;
  return frame_rect{(video.cursor_column - 1) * 8, (video.cursor_row - 1) * height + first, 8, last - first + 1};
}

void render_frame_area(std::vector<std::uint32_t>& pixels, const frame_rect& wanted, bool cursor_on) {
  const int width = frame_width();
  const int height = frame_height();
  frame_rect area = wanted;
  // A buffer of another size holds no usable earlier picture, so the wanted area is widened to the
  // whole frame.
  if (pixels.size() != static_cast<std::size_t>(width) * height) {
    pixels.resize(static_cast<std::size_t>(width) * height);
    area = frame_rect{0, 0, width, height};
  }
  const int x1 = std::max(area.x, 0), y1 = std::max(area.y, 0);
  const int x2 = std::min(area.x + area.w, width), y2 = std::min(area.y + area.h, height);  // exclusive
  if (x1 >= x2 || y1 >= y2) return;
  std::array<std::uint32_t, 16> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = rgb_of_color_value(video.palette[i]);

  for (int y = y1; y < y2; ++y) {
    std::uint32_t* out = &pixels[static_cast<std::size_t>(y) * width];
    if (video.mode != 0) {
      const std::uint8_t* in = &video.pixels[static_cast<std::size_t>(y) * frame_storage_width];
      for (int x = x1; x < x2; ++x) out[x] = colors[in[x] & 15];
      continue;
    }
    // Text mode: the cells the area touches, each glyph row clipped to it.
    const int row = y / 16;
    const int line = y % 16;
    // Starts at the cell holding x1, which may begin left of it: x1 = 13 gives column 1, starting
    // at pixel 8, and `from` cuts it back to 13.
    for (int column = x1 / 8; column * 8 < x2; ++column) {
      const text_cell& cell = video.cells[static_cast<std::size_t>(row) * screen_columns + column];
      const std::uint32_t ink = colors[cell.attribute & 15];
      // Only three bits select the background, so bit 7 of the attribute has no effect here.
      const std::uint32_t paper = colors[(cell.attribute >> 4) & 7];
      const std::uint8_t bits = font_8x16[cell.character][line];
      const int from = std::max(x1, column * 8), to = std::min(x2, column * 8 + 8);
      for (int x = from; x < to; ++x) out[x] = (bits & (0x80 >> (x - column * 8))) ? ink : paper;
    }
  }

  // Drawn last, over the finished picture, and clipped to the same area so that pixels outside it
  // stay as they were.
  const frame_rect cursor = cursor_on ? cursor_area() : frame_rect{};
  if (cursor.empty()) return;
  const text_cell& cell =
      video.cells[static_cast<std::size_t>(video.cursor_row - 1) * screen_columns + (video.cursor_column - 1)];
  const std::uint32_t ink = colors[cell.attribute & 15];
  for (int y = std::max(y1, cursor.y); y < std::min(y2, cursor.y + cursor.h); ++y) {
    std::uint32_t* out = &pixels[static_cast<std::size_t>(y) * width];
    for (int x = std::max(x1, cursor.x); x < std::min(x2, cursor.x + cursor.w); ++x) out[x] = ink;
  }
}

void render_frame(std::vector<std::uint32_t>& pixels, bool cursor_on) {
  render_frame_area(pixels, frame_rect{0, 0, frame_width(), frame_height()}, cursor_on);
}
