// How a game controller's buttons and left stick become the keys of the PC,
// for every host that reads a pad (the window through SDL, the page through
// the browser's Gamepad API): which key a button stands for (at a "y/n"
// question A and B answer), which arrow key the stick is held towards, and
// which held inputs repeat as a held key would, and when.
#pragma once

#include <vector>

// A pad's buttons, numbered as the browser's standard gamepad layout numbers
// them (the page hands its indices on as they are); the window host names
// SDL's buttons with these.
enum class pad_button {
  none = -1,
  a = 0,
  b = 1,
  x = 2,
  y = 3,
  left_shoulder = 4,
  right_shoulder = 5,
  left_trigger = 6,
  right_trigger = 7,
  back = 8,
  start = 9,
  left_stick = 10,
  right_stick = 11,
  up = 12,
  down = 13,
  left = 14,
  right = 15,
  guide = 16,
};

struct pad_key {
  bool push = false;  // false: the button stands for no key
  int character = 0;
  int scan_code = 0;
};

// The key a button press stands for; `yes_no_question` while the game asks
// a "y/n" question.
pad_key key_of_button(pad_button button, bool yes_no_question);

// Whether a held button repeats its key, like a held key on the keyboard:
// the directions and the shoulder buttons (game speed) do, the others not,
// so that holding A never fires twice.
bool button_repeats(pad_button button);

// The stick's direction on one axis (-1, 0 or 1) from the axis value
// (-32768 to 32767) and the direction it held so far: it must pass well out
// of the middle to count and come back close to it to let go, so that a
// stick resting near the edge of the dead zone does not chatter.
int stick_direction(int axis_value, int held_direction);

// The d-pad button that stands for the stick's direction on an axis (0 the
// left stick's x, 1 its y, which grows downward); none for 0 or another axis.
pad_button stick_button(int axis, int direction);

// Typematic timing of a held input, in seconds: the first repeat, then the rest.
inline constexpr double pad_repeat_delay = 0.5;
inline constexpr double pad_repeat_interval = 1.0 / 15;

// The held inputs that repeat, of every open pad, with their next repeat.
class pad_holds {
 public:
  // A press at `now`; only the buttons that repeat are kept.
  void press(int pad, pad_button button, double now);
  void release(int pad, pad_button button);
  void forget_pad(int pad);
  void clear() { held_.clear(); }
  // The buttons whose repeat is due by `now`, in the order they were
  // pressed; their next repeats are set. Woken late (a long wait of the
  // program), the repeats go on from now instead of coming in a burst.
  std::vector<pad_button> due(double now);
  // The next repeat; infinity when nothing repeats.
  double next_due() const;

 private:
  struct held_input {
    int pad = -1;
    pad_button button = pad_button::none;
    double next_repeat = 0;
  };
  std::vector<held_input> held_;
};
