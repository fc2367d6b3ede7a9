// PNG files of the picture, written without a compression library: the
// image data goes into stored (uncompressed) deflate blocks.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

std::uint32_t crc32_of(const std::uint8_t* data, std::size_t size, std::uint32_t crc = 0);
std::uint32_t adler32_of(const std::uint8_t* data, std::size_t size);

// An 8-bit RGB PNG of width x height pixels given as 0xRRGGBB, row by row.
std::vector<std::uint8_t> encode_png(int width, int height, const std::vector<std::uint32_t>& pixels);
// False when the file cannot be written completely.
bool write_png_file(const std::string& path, int width, int height,
                    const std::vector<std::uint32_t>& pixels);
