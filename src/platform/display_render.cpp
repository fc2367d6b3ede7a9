// The picture as the hosts show it: text cells through the 8 x 16 font, or
// the framebuffer, both through the palette.
#include "platform/display_state.h"
#include "platform/machine.h"

namespace {

// The text cursor in its cell's foreground colour, its scan lines counted in
// eighths of the cell. The graphics modes show it too, though the adapter
// drew none there: a name typed over the battle screen needs to show where
// the typing goes.
void draw_cursor(std::vector<std::uint32_t>& pixels, int width, const std::array<std::uint32_t, 16>& colors) {
  if (!text_cursor_shown()) return;
  const int row = video.cursor_row - 1;
  const int column = video.cursor_column - 1;
  const int height = video.mode == 0 ? 16 : video.cell_height;
  const text_cell& cell = video.cells[static_cast<std::size_t>(row) * screen_columns + column];
  const std::uint32_t ink = colors[cell.attribute & 15];
  const int first = video.cursor_start * height / 8;
  const int last = (video.cursor_stop + 1) * height / 8 - 1;
  for (int line = first; line <= last; ++line) {
    std::uint32_t* out = &pixels[static_cast<std::size_t>(row * height + line) * width + column * 8];
    for (int bit = 0; bit < 8; ++bit) out[bit] = ink;
  }
}

}  // namespace

int screen_mode() { return video.mode; }

int frame_width() { return 640; }

int frame_height() { return video.mode == 0 ? 400 : video.pixel_height; }

std::uint64_t frame_version() { return video.version; }

std::uint32_t border_rgb() { return rgb_of_color_value(video.border_value); }

int pixel_attribute(int x, int y) {
  if (video.mode == 0 || x < 0 || y < 0 || x >= video.pixel_width || y >= video.pixel_height) return -1;
  return video.pixels[static_cast<std::size_t>(y) * frame_storage_width + static_cast<std::size_t>(x)];
}

bool text_cursor_shown() { return video.cursor_visible && video.cursor_start <= video.cursor_stop; }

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
  } else {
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
  }
  if (cursor_on) draw_cursor(pixels, width, colors);
}
