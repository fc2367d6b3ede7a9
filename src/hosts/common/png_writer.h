// PNG files of the picture, written through libpng.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Writes an 8-bit RGB PNG of width x height pixels given as 0xRRGGBB, row by
// row (missing pixels are black). False when the file cannot be written
// completely.
bool write_png_file(const std::string& path, int width, int height, const std::vector<std::uint32_t>& pixels);
