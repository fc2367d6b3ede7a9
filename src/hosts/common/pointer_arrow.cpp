/*
 * Holds the arrow as rows of text and tells for a point, counted from the tip, whether it is
 * outline, fill or clear.
 */
#include "hosts/common/pointer_arrow.h"

namespace {

// B outline, W fill, blank clear.
constexpr const char* arrow_rows[pointer_arrow_height] = {
    "B          ",
    "BB         ",
    "BWB        ",
    "BWWB       ",
    "BWWWB      ",
    "BWWWWB     ",
    "BWWWWWB    ",
    "BWWWWWWB   ",
    "BWWWWWWWB  ",
    "BWWWWWWWWB ",
    "BWWWWWBBBBB",
    "BWWBWWB    ",
    "BWB BWWB   ",
    "BB  BWWB   ",
    "B    BWWB  ",
    "     BWWB  ",
    "      BB   ",
};

}  // namespace

arrow_pixel pointer_arrow_at(int x, int y) {
  // Points outside the drawing must stop here, before they index the table; they count as clear.
  if (x < 0 || y < 0 || x >= pointer_arrow_width || y >= pointer_arrow_height) return arrow_pixel::clear;
  switch (arrow_rows[y][x]) {
    case 'B': return arrow_pixel::outline;
    case 'W': return arrow_pixel::fill;
    default: return arrow_pixel::clear;
  }
}
