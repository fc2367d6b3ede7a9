// The mouse driver behind interrupt 51, as far as the game uses it: reset,
// show and hide, read, set position and the two ranges. Coordinates are
// pixels of the current mode, as the driver reports them (text mode counts
// as 640 x 200).
//
// Until the program sets a range of its own, the range is the whole screen
// of whatever mode is on: the game resets the driver in text mode and then
// switches to graphics, where the pointer must reach every pixel row.
#include <algorithm>
#include <cstdint>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/host.h"
#include "platform/journal_hooks.h"
#include "platform/machine.h"

namespace {

constexpr int mouse_interrupt = 51;
// Any far address will do as long as both halves are non-zero, which is
// what a program testing for the driver looks at.
constexpr std::uint32_t driver_entry = 0xC800u << 16 | 0x0010u;

struct axis_range {
  bool set = false;  // false: the whole screen of the current mode
  int low = 0, high = 0;
};

struct mouse_driver_state {
  int show_counter = -1;  // shown when 0
  int x = 320, y = 100;
  int buttons = 0;
  axis_range horizontal, vertical;
  std::uint64_t program_moves = 0;
};

mouse_driver_state driver;

int clamp_to_axis(int value, const axis_range& range, int screen_size) {
  if (range.set) value = std::clamp(value, range.low, range.high);
  // A range beyond the screen is kept as given, but the pointer stays visible.
  return std::clamp(value, 0, screen_size - 1);
}

void keep_pointer_inside() {
  driver.x = clamp_to_axis(driver.x, driver.horizontal, mouse_driver_width());
  driver.y = clamp_to_axis(driver.y, driver.vertical, mouse_driver_height());
}

void set_range(axis_range& range, int low, int high) {
  if (low > high) std::swap(low, high);
  range = axis_range{true, low, high};
  int old_x = driver.x, old_y = driver.y;
  keep_pointer_inside();
  if (driver.x != old_x || driver.y != old_y) ++driver.program_moves;
}

bool driver_installed() { return journal_mouse_installed(host_mouse_installed()); }

mouse_registers reset_driver() {
  if (!driver_installed()) return mouse_registers{};
  int buttons = driver.buttons;
  std::uint64_t moves = driver.program_moves;
  driver = mouse_driver_state{};
  driver.buttons = buttons;  // the buttons are where the hand holds them
  driver.x = mouse_driver_width() / 2;
  driver.y = mouse_driver_height() / 2;
  driver.program_moves = moves + 1;
  return mouse_registers{-1, 2, 0, 0};
}

}  // namespace

void mouse_driver_power_on() { driver = mouse_driver_state{}; }

std::uint32_t vector_of(int interrupt_number) {
  if (interrupt_number == mouse_interrupt && driver_installed()) return driver_entry;
  return 0;
}

namespace {

mouse_registers driver_call(int function, int cx, int dx) {
  switch (function) {
    case 0:
      return reset_driver();
    case 1:
      driver.show_counter = std::min(driver.show_counter + 1, 0);
      return mouse_registers{};
    case 2:
      --driver.show_counter;
      return mouse_registers{};
    case 3:
      host_mouse_reading();
      journal_host_answered();
      keep_pointer_inside();
      return mouse_registers{0, driver.buttons, driver.x, driver.y};
    case 4:
      driver.x = cx;
      driver.y = dx;
      keep_pointer_inside();
      ++driver.program_moves;
      return mouse_registers{};
    case 7:
      set_range(driver.horizontal, cx, dx);
      return mouse_registers{};
    case 8:
      set_range(driver.vertical, cx, dx);
      return mouse_registers{};
    default:
      return mouse_registers{};
  }
}

}  // namespace

// Every call is one look at the input, for the journal.
mouse_registers mouse_call(int function, int bx, int cx, int dx) {
  (void)bx;
  journal_look_begins();
  const mouse_registers result = driver_call(function, cx, dx);
  journal_look_ends();
  return result;
}

void mouse_driver_move(int x, int y) {
  if (journal_takes_pointer(x, y)) mouse_driver_place(x, y);
}

void mouse_driver_place(int x, int y) {
  driver.x = x;
  driver.y = y;
  keep_pointer_inside();
}

void mouse_driver_buttons(int bits) {
  if (journal_takes_buttons(bits & 7)) mouse_driver_press(bits);
}

void mouse_driver_press(int bits) { driver.buttons = bits & 7; }

bool mouse_driver_pointer_shown() { return driver.show_counter == 0; }

int mouse_driver_x() {
  keep_pointer_inside();
  return driver.x;
}

int mouse_driver_y() {
  keep_pointer_inside();
  return driver.y;
}

std::uint64_t mouse_driver_program_moves() { return driver.program_moves; }

int mouse_driver_width() { return 640; }

int mouse_driver_height() {
  switch (screen_mode()) {
    case 9:
      return 350;
    case 12:
      return 480;
    default:
      return 200;
  }
}
