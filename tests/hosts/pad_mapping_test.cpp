// A game controller's buttons and stick as the PC's keys: the one table the
// window's pads and the page's pads both go through.
#include <gtest/gtest.h>

#include <cmath>

#include "hosts/common/pad_mapping.h"

namespace {

// Pins down three parts of the pad mapping separately: buttons turned into key codes, stick values
// turned into directions and then into d-pad buttons, and held buttons asked at given times which
// repeats are due. The first two tests are lists of independent cases. The last is one sequence,
// where each expectation depends on the calls before it, so its lines can't be reordered. Times
// are passed in as plain seconds, so no real waiting takes place.
constexpr int none = -1;

struct button_case {
  const char* what;
  pad_button button;
  bool yes_no_question;
  // 0 is a real value here: arrows and function keys carry character 0 and are told apart by their
  // scan code, so "no key" needs a value outside the characters.
  int character;  // `none`: the button stands for no key
  int scan_code;
  bool repeats;
};

const button_case button_cases[] = {
    {"d-pad up", pad_button::up, false, 0, 72, true},
    {"d-pad down", pad_button::down, false, 0, 80, true},
    {"d-pad left", pad_button::left, false, 0, 75, true},
    {"d-pad right", pad_button::right, false, 0, 77, true},
    {"A is Enter", pad_button::a, false, 13, 28, false},
    {"B is Esc", pad_button::b, false, 27, 1, false},
    {"X is F2", pad_button::x, false, 0, 60, false},
    {"Y is Tab", pad_button::y, false, 9, 15, false},
    {"Back is F10", pad_button::back, false, 0, 68, false},
    {"left shoulder is -", pad_button::left_shoulder, false, '-', 12, true},
    {"right shoulder is +", pad_button::right_shoulder, false, '+', 13, true},
    {"Start is Enter", pad_button::start, false, 13, 28, false},
    {"Guide", pad_button::guide, false, none, 0, false},
    {"left stick pressed", pad_button::left_stick, false, none, 0, false},
    {"trigger", pad_button::left_trigger, false, none, 0, false},
    {"no button", pad_button::none, false, none, 0, false},
    // At a "y/n" question A and B answer; the rest stay as they are.
    {"A answers y", pad_button::a, true, 'y', 21, false},
    {"B answers n", pad_button::b, true, 'n', 49, false},
    {"Start at a question", pad_button::start, true, 13, 28, false},
    {"d-pad at a question", pad_button::left, true, 0, 75, true},
};

TEST(pad_mapping, buttons_stand_for_the_keys_of_the_pc) {
  for (const button_case& c : button_cases) {
    const pad_key key = key_of_button(c.button, c.yes_no_question);
    // In a row without a key only the missing push and the repeat flag are checked; its scan code
    // of 0 is never compared.
    EXPECT_EQ(key.push, c.character != none) << c.what;
    if (c.character != none) {
      EXPECT_EQ(key.character, c.character) << c.what;
      EXPECT_EQ(key.scan_code, c.scan_code) << c.what;
    }
    EXPECT_EQ(button_repeats(c.button), c.repeats) << c.what;
  }
}

// The page hands on the browser's standard layout indices as they are.
TEST(pad_mapping, buttons_are_numbered_as_the_browsers_standard_layout) {
  EXPECT_EQ(static_cast<int>(pad_button::a), 0);
  EXPECT_EQ(static_cast<int>(pad_button::y), 3);
  EXPECT_EQ(static_cast<int>(pad_button::right_shoulder), 5);
  EXPECT_EQ(static_cast<int>(pad_button::back), 8);
  EXPECT_EQ(static_cast<int>(pad_button::start), 9);
  EXPECT_EQ(static_cast<int>(pad_button::up), 12);
  EXPECT_EQ(static_cast<int>(pad_button::right), 15);
}

TEST(pad_mapping, the_stick_counts_well_out_of_the_middle_and_lets_go_near_it) {
  // The threshold depends on what is already held. From rest it takes 16000 to count, but a held
  // direction lasts down to 8000, so a stick trembling around one value doesn't flicker. A hold
  // helps only its own side: -12000 with 1 held gives 0, while -16000 with 1 held goes straight to
  // -1.
  const struct {
    int value;
    int held;
    int direction;
  } cases[] = {
      {0, 0, 0},       {15999, 0, 0},  {16000, 0, 1},   {32767, 0, 1},  {-16000, 0, -1},
      {-32768, 0, -1}, {12000, 1, 1},  {8000, 1, 1},    {7999, 1, 0},   {-12000, -1, -1},
      {-7999, -1, 0},  {-12000, 1, 0}, {-16000, 1, -1}, {16000, -1, 1}, {0, 1, 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(stick_direction(c.value, c.held), c.direction) << c.value << " held " << c.held;
  }
  EXPECT_EQ(stick_button(0, -1), pad_button::left);
  EXPECT_EQ(stick_button(0, 1), pad_button::right);
  EXPECT_EQ(stick_button(1, -1), pad_button::up);  // y grows downward
  EXPECT_EQ(stick_button(1, 1), pad_button::down);
  EXPECT_EQ(stick_button(1, 0), pad_button::none);
  EXPECT_EQ(stick_button(2, 1), pad_button::none);
}

TEST(pad_mapping, held_directions_repeat_as_a_held_key_and_a_late_wake_brings_no_burst) {
  pad_holds holds;
  holds.press(1, pad_button::left, 10.0);
  holds.press(1, pad_button::a, 10.0);  // does not repeat: not kept
  holds.press(2, pad_button::right_shoulder, 10.2);
  // The earliest hold decides: the left button pressed at 10.0 comes before the shoulder pressed
  // at 10.2.
  EXPECT_DOUBLE_EQ(holds.next_due(), 10.0 + pad_repeat_delay);
  EXPECT_TRUE(holds.due(10.49).empty());
  // A repeat is due at its exact time, and asking for it also sets the button's next one, so a
  // second call with the same time would not return it again.
  EXPECT_EQ(holds.due(10.5), std::vector<pad_button>{pad_button::left});
  EXPECT_DOUBLE_EQ(holds.next_due(), 10.5 + pad_repeat_interval);
  // Woken two seconds late: one repeat each, the next a step from now.
  EXPECT_EQ(holds.due(12.5), (std::vector<pad_button>{pad_button::left, pad_button::right_shoulder}));
  EXPECT_DOUBLE_EQ(holds.next_due(), 12.5 + pad_repeat_interval);
  // A release names the pad and the button, while forgetting a pad drops whatever it still holds,
  // as the shoulder here. With nothing held the next due time is infinity.
  holds.release(1, pad_button::left);
  holds.forget_pad(2);
  EXPECT_TRUE(std::isinf(holds.next_due()));
  EXPECT_TRUE(holds.due(100).empty());
}

}  // namespace
