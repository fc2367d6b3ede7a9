// The PNG files of the `screen` command: decoded here by hand to show that
// any viewer can read them.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "flow/main_flow.h"
#include "hosts/common/png_writer.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

std::uint32_t be32(const std::uint8_t* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

struct decoded_png {
  int width = 0, height = 0;
  std::vector<std::uint32_t> pixels;
};

// Reads an 8-bit RGB PNG of stored deflate blocks, checking every checksum.
decoded_png decode(const std::vector<std::uint8_t>& file) {
  decoded_png png;
  static const std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  EXPECT_EQ(std::memcmp(file.data(), signature, 8), 0);
  std::vector<std::uint8_t> zlib;
  std::size_t at = 8;
  std::string last_type;
  while (at + 12 <= file.size()) {
    const std::uint32_t length = be32(&file[at]);
    const std::string type(reinterpret_cast<const char*>(&file[at + 4]), 4);
    EXPECT_EQ(crc32_of(&file[at + 4], length + 4), be32(&file[at + 8 + length])) << type;
    if (type == "IHDR") {
      png.width = static_cast<int>(be32(&file[at + 8]));
      png.height = static_cast<int>(be32(&file[at + 12]));
      EXPECT_EQ(file[at + 16], 8);  // bit depth
      EXPECT_EQ(file[at + 17], 2);  // RGB
    } else if (type == "IDAT") {
      zlib.insert(zlib.end(), file.begin() + at + 8, file.begin() + at + 8 + length);
    }
    last_type = type;
    at += 12 + length;
  }
  EXPECT_EQ(at, file.size());
  EXPECT_EQ(last_type, "IEND");

  EXPECT_EQ((zlib[0] * 256 + zlib[1]) % 31, 0);  // zlib header check
  std::vector<std::uint8_t> raw;
  std::size_t z = 2;
  for (bool final = false; !final;) {
    final = zlib[z] & 1;
    EXPECT_EQ(zlib[z] >> 1 & 3, 0);  // stored
    const unsigned len = zlib[z + 1] | zlib[z + 2] << 8;
    const unsigned nlen = zlib[z + 3] | zlib[z + 4] << 8;
    EXPECT_EQ(len ^ 0xFFFF, nlen);
    raw.insert(raw.end(), zlib.begin() + z + 5, zlib.begin() + z + 5 + len);
    z += 5 + len;
  }
  EXPECT_EQ(adler32_of(raw.data(), raw.size()), be32(&zlib[z]));
  EXPECT_EQ(z + 4, zlib.size());

  const std::size_t stride = 1 + 3 * static_cast<std::size_t>(png.width);
  EXPECT_EQ(raw.size(), stride * png.height);
  for (int y = 0; y < png.height; ++y) {
    EXPECT_EQ(raw[y * stride], 0);  // no filter
    for (int x = 0; x < png.width; ++x) {
      const std::uint8_t* p = &raw[y * stride + 1 + 3 * x];
      png.pixels.push_back(std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
    }
  }
  return png;
}

TEST(png_writer, checksums_match_their_published_values) {
  const std::string digits = "123456789";
  EXPECT_EQ(crc32_of(reinterpret_cast<const std::uint8_t*>(digits.data()), digits.size()), 0xCBF43926u);
  const std::string word = "Wikipedia";
  EXPECT_EQ(adler32_of(reinterpret_cast<const std::uint8_t*>(word.data()), word.size()), 0x11E60398u);
}

TEST(png_writer, pixels_come_back_across_several_stored_blocks) {
  // 200 x 120 RGB rows are 72120 bytes: more than one stored block holds.
  const int width = 200, height = 120;
  std::vector<std::uint32_t> pixels(width * height);
  for (int i = 0; i < width * height; ++i) pixels[i] = static_cast<std::uint32_t>(i * 2654435761u) & 0xFFFFFF;
  const decoded_png png = decode(encode_png(width, height, pixels));
  EXPECT_EQ(png.width, width);
  EXPECT_EQ(png.height, height);
  EXPECT_EQ(png.pixels, pixels);
}

TEST(png_writer, the_screen_command_writes_the_frame_at_its_size) {
  headless_reset();
  start_up();
  const std::string file = testing::TempDir() + "cannonix_screen.png";
  for (const int mode : {0, 9, 12}) {
    if (mode != 0) set_graphics_mode(mode);
    ASSERT_TRUE(headless_write_screen_png(file));
    std::FILE* in = std::fopen(file.c_str(), "rb");
    ASSERT_NE(in, nullptr);
    std::vector<std::uint8_t> bytes;
    for (int c; (c = std::fgetc(in)) != EOF;) bytes.push_back(static_cast<std::uint8_t>(c));
    std::fclose(in);
    const decoded_png png = decode(bytes);
    EXPECT_EQ(png.width, 640);
    EXPECT_EQ(png.height, mode == 0 ? 400 : mode == 9 ? 350 : 480);
    std::vector<std::uint32_t> frame;
    render_frame(frame, true);
    EXPECT_EQ(png.pixels, frame) << mode;
  }
  std::remove(file.c_str());
  EXPECT_FALSE(headless_write_screen_png("/nonexistent-dir/x.png"));
}

}  // namespace
