// The PNG files of the `screen` command, read back through libpng as any
// viewer would read them.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "flow/main_flow.h"
#include "hosts/common/png_writer.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

// The tests write a picture into the temporary directory, decode it again with libpng and compare
// it with the pixels that went in or with the machine's own frame. read_png does the decoding and
// hands back size, 0xRRGGBB pixels and file length. When libpng cannot open or decode the file, ok
// stays false and the pixels stay empty.
struct decoded_png {
  bool ok = false;
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
  long file_size = 0;
};

decoded_png read_png(const std::string& path) {
  decoded_png png;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return png;
  // Must run before the next line, which replaces the file's own format and would wipe out the
  // alpha flag.
  EXPECT_EQ(image.format & PNG_FORMAT_FLAG_ALPHA, 0u) << "the picture has no transparency";
  image.format = PNG_FORMAT_RGB;
  std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(image));
  // Stride 0 means rows without padding, so the loop below may step through the buffer three bytes
  // at a time.
  if (png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr) == 0) return png;
  png.ok = true;
  png.width = static_cast<int>(image.width);
  png.height = static_cast<int>(image.height);
  for (std::size_t i = 0; i + 2 < rgb.size(); i += 3) {
    png.pixels.push_back(std::uint32_t{rgb[i]} << 16 | std::uint32_t{rgb[i + 1]} << 8 | rgb[i + 2]);
  }
  if (std::FILE* in = std::fopen(path.c_str(), "rb")) {
    std::fseek(in, 0, SEEK_END);
    png.file_size = std::ftell(in);
    std::fclose(in);
  }
  return png;
}

TEST(png_writer, pixels_come_back_exactly) {
  const std::string file = testing::TempDir() + "cannonix_pixels.png";
  const int width = 200, height = 120;
  std::vector<std::uint32_t> pixels(width * height);
  // The product wraps in unsigned arithmetic and scatters the colours; the mask keeps 24 bits, as
  // the file holds no fourth channel.
  for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  ASSERT_TRUE(write_png_file(file, width, height, pixels));
  const decoded_png png = read_png(file);
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, width);
  EXPECT_EQ(png.height, height);
  EXPECT_EQ(png.pixels, pixels);

  // Too few pixels: the rest of the picture is black.
  ASSERT_TRUE(write_png_file(file, 4, 2, {0xFFFFFF, 0x123456}));
  EXPECT_EQ(read_png(file).pixels, (std::vector<std::uint32_t>{0xFFFFFF, 0x123456, 0, 0, 0, 0, 0, 0}));
  std::remove(file.c_str());
}

TEST(png_writer, the_screen_command_writes_the_frame_at_its_size_compressed) {
  headless_reset();
  start_up();
  const std::string file = testing::TempDir() + "cannonix_screen.png";
  for (const int mode : {0, 9, 12}) {
    // Mode 0 here means the screen as start_up leaves it, 400 lines high.
    if (mode != 0) set_graphics_mode(mode);
    ASSERT_TRUE(headless_write_screen_png(file));
    const decoded_png png = read_png(file);
    ASSERT_TRUE(png.ok) << mode;
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, mode == 0 ? 400 : mode == 9 ? 350 : 480);
    std::vector<std::uint32_t> frame;
    render_frame(frame, true);
    EXPECT_EQ(png.pixels, frame) << mode;
    // A picture of a few flat colours shrinks to a small part of its raw size.
    EXPECT_LT(png.file_size, 640L * png.height * 3 / 20) << mode;
  }
  std::remove(file.c_str());
}

TEST(png_writer, a_file_that_cannot_be_written_is_reported) {
  EXPECT_FALSE(headless_write_screen_png("/nonexistent-dir/x.png"));
}

}  // namespace
