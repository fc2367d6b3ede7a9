// The window host's mouse: events from the window in batches, as the host
// takes them from its queue, and the driver's readings the program makes.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "hosts/common/frame_fit.h"
#include "hosts/common/window_pointer.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

struct window_event {
  enum { motion, press, release } kind;
  int x = 0, y = 0;
  int bit = 1;
};

class window_mouse : public testing::Test {
 protected:
  void SetUp() override { fresh_driver(); }

  // A driver just reset in the VGA mode, and a window pointer that has
  // seen nothing yet.
  void fresh_driver() {
    headless_reset();
    set_graphics_mode(12);
    mouse_call(0);
    pointer = window_pointer{};
    batch({});
  }

  // One look at the window's queue, as the host's pump makes it.
  bool batch(const std::vector<window_event>& events) {
    const bool placed = pointer_batch_begins(pointer);
    for (const window_event& e : events) {
      if (e.kind == window_event::motion) {
        int x = 0, y = 0;
        warped = pointer_moved(pointer, fit, e.x, e.y, x, y);
      } else {
        pointer_button(pointer, fit, e.bit, e.kind == window_event::press, e.x, e.y);
      }
    }
    pointer_batch_ends(pointer);
    return placed;
  }

  // The program reads the driver: the host looks at its queue, then answers.
  mouse_registers reading() {
    batch({});
    pointer_reading(pointer);
    return mouse_call(3);
  }

  window_pointer pointer;
  const fit_rect fit = fit_picture(640, 480);  // window pixels are driver pixels
  bool warped = false;
};

const std::vector<window_event> click_at_100_50 = {{window_event::press, 100, 50}, {window_event::release, 100, 50}};

TEST_F(window_mouse, a_click_no_reading_saw_is_dropped_when_the_program_resets_places_or_flushes) {
  struct stale_case {
    std::string what;
    std::function<void()> program;  // between the click and the next reading
    bool released;
    int first_reading, second_reading;
  };
  const std::vector<stale_case> cases = {
      {"nothing in between", [] {}, true, 1, 0},
      {"driver reset (the names screen read only keys)", [] { mouse_call(0); }, true, 0, 0},
      {"pointer placed on a prompt's answer", [] { mouse_call(4, 0, 400, 200); }, true, 0, 0},
      {"keyboard buffer emptied by the next wait",
       [] { poke_byte(keyboard_head_address, peek_byte(keyboard_tail_address)); }, true, 0, 0},
      {"a range the pointer already lies in", [] { mouse_call(7, 0, 0, 639); }, true, 1, 0},
      // A button still held is down, as on a real driver.
      {"placed, but the button still held", [] { mouse_call(4, 0, 400, 200); }, false, 1, 1},
  };
  for (const stale_case& c : cases) {
    SCOPED_TRACE(c.what);
    fresh_driver();
    batch(c.released ? click_at_100_50 : std::vector<window_event>{{window_event::press, 100, 50}});
    c.program();
    EXPECT_EQ(reading().bx, c.first_reading);
    EXPECT_EQ(reading().bx, c.second_reading);
  }
}

TEST_F(window_mouse, a_quick_click_between_two_readings_reaches_the_next_one_only) {
  reading();
  batch(click_at_100_50);
  const mouse_registers seen = reading();
  EXPECT_EQ(seen.bx, 1);
  EXPECT_EQ(seen.cx, 100);
  EXPECT_EQ(seen.dx, 50);
  EXPECT_EQ(reading().bx, 0);
  // Right and middle alike.
  batch({{window_event::press, 5, 5, 2}, {window_event::release, 5, 5, 2}, {window_event::press, 5, 5, 4}});
  EXPECT_EQ(reading().bx, 6);
  EXPECT_EQ(reading().bx, 4);
}

TEST_F(window_mouse, motion_queued_before_the_program_placed_the_pointer_does_not_undo_it) {
  mouse_call(4, 0, 400, 200);
  EXPECT_TRUE(batch({{window_event::motion, 10, 10}, {window_event::press, 20, 20}}));
  EXPECT_EQ(mouse_driver_x(), 400);
  EXPECT_EQ(mouse_driver_y(), 200);
  EXPECT_FALSE(batch({{window_event::motion, 10, 10}}));
  EXPECT_EQ(mouse_driver_x(), 10);
  EXPECT_EQ(mouse_driver_y(), 10);
}

TEST_F(window_mouse, the_desktop_pointer_is_held_inside_the_programs_range) {
  mouse_call(7, 0, 100, 200);
  mouse_call(8, 0, 300, 316);
  batch({});
  batch({{window_event::motion, 150, 310}});
  EXPECT_FALSE(warped);
  batch({{window_event::motion, 50, 310}});
  EXPECT_TRUE(warped);
  EXPECT_EQ(mouse_driver_x(), 100);
}

}  // namespace
