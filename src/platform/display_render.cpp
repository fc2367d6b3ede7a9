// The picture as the hosts show it: text cells through the 8 x 16 font, or
// the framebuffer, both through the palette.
#include "platform/display_state.h"
#include "platform/machine.h"

int screen_mode() { return video.mode; }

int frame_width() { return 640; }

int frame_height() { return video.mode == 0 ? 400 : video.pixel_height; }

std::uint64_t frame_version() { return video.version; }

std::uint32_t border_rgb() { return rgb_of_color_value(video.border_value); }

int pixel_attribute(int x, int y) {
  if (video.mode == 0 || x < 0 || y < 0 || x >= video.pixel_width || y >= video.pixel_height) return -1;
  return video.pixels[static_cast<std::size_t>(y) * frame_storage_width + static_cast<std::size_t>(x)];
}

void render_frame(std::vector<std::uint32_t>& pixels, bool cursor_on) {
  const int width = frame_width();
  const int height = frame_height();
  pixels.assign(static_cast<std::size_t>(width) * height, 0);
  std::array<std::uint32_t, 16> colors{};
  for (std::size_t i = 0; i < colors.size(); ++i) colors[i] = rgb_of_color_value(video.palette[i]);

  if (video.mode != 0) {
    for (int y = 0; y < height; ++y) {
      for (int x = 0; x < width; ++x) {
        const std::size_t at = static_cast<std::size_t>(y) * width + x;
        pixels[at] = colors[video.pixels[static_cast<std::size_t>(y) * frame_storage_width + x] & 15];
      }
    }
    return;
  }

  for (int row = 0; row < 25; ++row) {
    for (int column = 0; column < screen_columns; ++column) {
      const text_cell& cell = video.cells[static_cast<std::size_t>(row) * screen_columns + column];
      const std::uint32_t ink = colors[cell.attribute & 15];
      const std::uint32_t paper = colors[(cell.attribute >> 4) & 7];
      for (int line = 0; line < 16; ++line) {
        const std::uint8_t bits = font_8x16[cell.character][line];
        std::uint32_t* out = &pixels[static_cast<std::size_t>(row * 16 + line) * width + column * 8];
        for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80 >> bit)) ? ink : paper;
      }
    }
  }
  // The cursor's scan lines count in eighths of the cell: two pixel rows each.
  if (cursor_on && video.cursor_visible && video.cursor_start <= video.cursor_stop) {
    const int row = video.cursor_row - 1;
    const int column = video.cursor_column - 1;
    const text_cell& cell = video.cells[static_cast<std::size_t>(row) * screen_columns + column];
    const std::uint32_t ink = colors[cell.attribute & 15];
    for (int line = video.cursor_start * 2; line <= video.cursor_stop * 2 + 1; ++line) {
      std::uint32_t* out = &pixels[static_cast<std::size_t>(row * 16 + line) * width + column * 8];
      for (int bit = 0; bit < 8; ++bit) out[bit] = ink;
    }
  }
}
