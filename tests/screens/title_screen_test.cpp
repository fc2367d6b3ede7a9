#include "screens/title_screen.h"

#include "core/game_constants.h"
#include "core/game_state.h"
#include "screens_fixture.h"

namespace {

class title_screen_test : public screens_test {
 protected:
  void SetUp() override {
    screens_test::SetUp();
    script({"key x"});
    show_title_screen();
  }
};

TEST_F(title_screen_test, shows_every_text_in_its_place_and_colours) {
  const std::string address = std::string(author_address[1]) + "  " + std::string(author_address[2]);
  const cell_text texts[] = {
      {3, 5, "Cannonix  ", 14, 3},
      {3, 15, "v1.2 ", 6, 3},
      {4, 4, "Artillery Combat", 1, 3},
      {5, 6, std::string(date_line), 0, 3},
      {10, 4, "Written by", 8, 0},
      {11, 4, "Marek Tollivane", 11, 0},
      {12, 4, std::string(author_address[0]), 11, 0},
      {13, 4, address, 11, 0},
      {3, 36, "Fire artillery shells at each other", 11, 0},
      {4, 35, "under a moonlit star-filled night sky!", 11, 0},
      {5, 31, chars(205, 45), 8, 0},
      {6, 31, "*", 6, 0},
      {6, 32, " Each time you shoot,  up to 15 of your men", 5, 0},
      {7, 31, " desert because the gun is so loud,  so find", 5, 0},
      {8, 31, " the enemy quickly before you're out of men!", 5, 0},
      {9, 30, std::string(47, ' '), 6, 0},
      {10, 31, "*", 6, 0},
      {10, 32, " If your enemy hits close, some of your men", 5, 0},
      {11, 31, " are killed.  If he's dead on target, so are", 5, 0},
      {12, 31, " you. At the end of each round, a summary is", 5, 0},
      {13, 31, " displayed. At the end of 10 rounds, a grand", 5, 0},
      {14, 31, " summary with final ratings is displayed.", 5, 0},
      {16, 39, "EGA or VGA required...", 15, 1},
      {18, 43, "Now with Mouse Support!", 15, 2},
      {20, 47, "Press any key to continue", 14, 5},
  };
  for (const cell_text& t : texts) EXPECT_TRUE(shows(t.row, t.column, t.text, t.fg, t.bg));
  EXPECT_EQ(address.size(), 17u) << "the address line must fit columns 4 to 23";
}

// Frames, the staircase of notices and the shadows that darken whatever lay
// under them.
TEST_F(title_screen_test, boxes_overlap_in_order_and_shadows_darken_what_lies_under_them) {
  const std::string shade = chars(176);
  const cell_text cells[] = {
      {2, 2, chars(201), 5, 3},
      {6, 21, chars(188), 5, 3},
      {7, 3, shade, 8, 0},    // title box shadow, first column
      {7, 22, shade, 8, 0},   // and its corner
      {7, 2, shade, 3, 1},    // left of the shadow: untouched
      {2, 22, shade, 3, 1},   // above the right shadow: untouched
      {15, 25, shade, 8, 0},  // credits box shadow corner
      {15, 29, chars(200), 6, 0},
      {15, 36, chars(205), 6, 0},  // description frame left of the display notice
      {15, 37, chars(201), 0, 1},  // covered by the notice's top frame ...
      {15, 62, chars(187), 0, 1},
      {15, 63, chars(205), 6, 0},  // ... up to column 62 only
      {15, 77, chars(188), 6, 0},
      {16, 29, shade, 3, 1},
      {16, 30, shade, 8, 0},  // description shadow
      {16, 78, shade, 8, 0},
      {16, 63, shade, 8, 0},  // the display notice darkens the description's shadow again
      {18, 38, shade, 8, 0},
      {17, 40, chars(205), 0, 1},  // display notice bottom, then the mouse notice over it
      {17, 41, chars(201), 0, 2},
      {17, 63, chars(205), 0, 2},  // the mouse notice covers the display notice's shadow
      {19, 44, chars(205), 0, 2},
      {19, 45, chars(201), 0, 5},
      {20, 42, shade, 8, 0},
      {19, 68, chars(205), 0, 5},  // the mouse notice's shadow, covered by the prompt box
      {21, 73, chars(188), 0, 5},
      {22, 45, shade, 3, 1},
      {22, 46, shade, 8, 0},
      {22, 74, shade, 8, 0},
      {19, 74, shade, 3, 1},
      {25, 80, shade, 3, 1},
  };
  for (const cell_text& c : cells) EXPECT_TRUE(shows(c.row, c.column, c.text, c.fg, c.bg));
}

}  // namespace
