// The screen an online set starts on: the codes in the box, Esc to cancel,
// on the names screen's shade.
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/headless.h"
#include "hosts/online/online_screen.h"

namespace {

std::string row(const std::string& dump, int number) {
  std::size_t start = 0;
  for (int i = 1; i < number; ++i) start = dump.find('\n', start) + 1;
  return dump.substr(start, dump.find('\n', start) - start);
}

TEST(online_screen, shows_the_codes_and_how_to_cancel) {
  headless_reset();
  online::show_online_screen("Play a friend",
                             {"Send your friend this match code:", "", "    ABCDE-FGHJK", std::string(100, 'x')});
  const std::string dump = headless_text_dump();
  EXPECT_NE(row(dump, 8).find("Play a friend"), std::string::npos);
  EXPECT_NE(row(dump, 10).find("Send your friend this match code:"), std::string::npos);
  EXPECT_NE(row(dump, 12).find("ABCDE-FGHJK"), std::string::npos);
  // A line too long for the box is cut inside its frame.
  EXPECT_EQ(row(dump, 13).find(std::string(67, 'x')), std::string::npos);
  EXPECT_NE(row(dump, 13).find(std::string(66, 'x') + " ║"), std::string::npos);
  EXPECT_NE(row(dump, 22).find(" Esc  to cancel"), std::string::npos);
  std::string shade;
  for (int i = 0; i < 80; ++i) shade += "░";
  EXPECT_EQ(row(dump, 1), shade);
}

}  // namespace
