// The presenter and the one wait of the hosts that show the picture: what
// reaches the sink is the machine's picture, every step of a slow flight
// goes up at the wake that is there anyway, a fast one once a display
// refresh, and a wait sleeps once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "hosts/common/presenter.h"
#include "hosts/headless/headless.h"
#include "platform/display.h"
#include "platform/machine.h"

namespace {

constexpr double refresh = 1.0 / 60;

// Keeps a copy of what it was shown, as a screen would.
class recording_sink final : public picture_sink {
 public:
  bool pointer_at(int& x, int& y) override {
    x = pointer_x;
    y = pointer_y;
    return pointer_shown;
  }
  void show(const picture_update& u) override {
    ++shows;
    if (u.pointer_moved) ++pointer_draws;
    if (u.whole) screen = u.frame;
    screen.resize(u.frame.size());
    for (int y = u.changed.y; y < u.changed.y + u.changed.h; ++y) {
      for (int x = u.changed.x; x < u.changed.x + u.changed.w; ++x) {
        const std::size_t i = static_cast<std::size_t>(y) * u.width + x;
        screen[i] = u.frame[i];
      }
    }
  }
  std::vector<std::uint32_t> screen;
  int shows = 0, pointer_draws = 0;
  bool pointer_shown = false;
  int pointer_x = 0, pointer_y = 0;
};

// A clock that moves only in sleeps, each woken `lateness` after its end.
class virtual_host final : public wait_host {
 public:
  double now() override { return clock; }
  bool pump() override {
    ++pumps;
    if (on_pump) on_pump();
    return false;
  }
  void sleep_until(double t, bool) override {
    ++sleeps;
    const double end = t >= nothing_due ? clock + 10 : t + lateness;
    clock = event_every > 0 ? std::min(end, clock + event_every) : end;
  }
  double clock = 100;
  double lateness = 0.0004;
  double event_every = 0;  // an input event wakes the sleep this often
  int pumps = 0, sleeps = 0;
  void (*on_pump)() = nullptr;
};

class presenting : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    picture.set_refresh_interval(refresh);
  }
  std::vector<std::uint32_t> machine_picture(bool cursor_on) {
    std::vector<std::uint32_t> pixels;
    render_frame(pixels, cursor_on);
    return pixels;
  }
  recording_sink sink;
  presenter picture{sink};
  virtual_host host;
  host_waits waits{picture, host};
};

// Steps of a flight: a dot drawn, then a wait due a fixed time after the last.
void fly(host_waits& waits, virtual_host& host, int steps, double step_seconds) {
  double due = host.clock;
  for (int k = 0; k < steps; ++k) {
    pset(20 + k % 600, 100 + (k / 600) * 3, 14);
    due += step_seconds;
    waits.until(due);
  }
}

TEST_F(presenting, a_flight_goes_up_step_by_step_when_steps_last_half_a_refresh_else_once_a_refresh) {
  const struct {
    double step;
    int steps;
    double least_per_second, most_per_second;  // presents
  } cases[] = {
      {0.0125, 208, 80, 80},   // speed 50: every step, as drawn
      {0.009, 200, 110, 112},  // over half a refresh: still every step
      {0.005, 400, 60, 2 / refresh},
      {0.00025, 8000, 55, 61},  // speed 99: once a display refresh
  };
  for (const auto& c : cases) {
    set_graphics_mode(9);
    waits.for_input();  // the mode's first picture, whole
    const int shows_before = sink.shows, sleeps_before = host.sleeps, pumps_before = host.pumps;
    const double start = host.clock;
    fly(waits, host, c.steps, c.step);
    const double seconds = host.clock - start;
    const double per_second = (sink.shows - shows_before) / seconds;
    EXPECT_GE(per_second, c.least_per_second * 0.97) << c.step;
    EXPECT_LE(per_second, c.most_per_second * 1.03) << c.step;
    // One sleep a step, and one pump a wake.
    EXPECT_LE(host.sleeps - sleeps_before, c.steps) << c.step;
    EXPECT_EQ(host.pumps - pumps_before, (host.sleeps - sleeps_before) + c.steps) << c.step;
    // Once the program waits for input, the last step goes up too.
    waits.for_input();
    waits.for_input();
    EXPECT_EQ(sink.screen, machine_picture(true)) << c.step;
  }
}

TEST_F(presenting, what_the_sink_shows_is_the_machines_picture_in_each_cursor_phase) {
  locate(5, 10);
  set_cursor(true);
  print_text("Name: ");
  for (int i = 0; i < 12; ++i) {
    // Some changes, then waits that see both phases of the cursor.
    print_text(std::string(1, static_cast<char>('a' + i)));
    if (i == 6) {
      set_graphics_mode(12);
      set_cursor(true);
    }
    waits.until(host.clock + 0.1 + 0.03 * i);
    picture.present(host.clock);
    const bool on = std::fmod(host.clock, 2 * cursor_blink_phase) < cursor_blink_phase;
    ASSERT_EQ(sink.screen, machine_picture(on)) << i;
    EXPECT_FALSE(picture.changed(host.clock)) << i;
  }
  // A cursor that blinks wakes the wait for input at the phase's end.
  const double due = picture.next_due(host.clock);
  EXPECT_GT(due, host.clock);
  EXPECT_LE(due, host.clock + cursor_blink_phase);
  EXPECT_NEAR(std::fmod(due, cursor_blink_phase), 0, 1e-9);
  set_cursor(false);
  waits.for_input();
  waits.for_input();
  EXPECT_EQ(picture.next_due(host.clock), nothing_due) << "nothing to wake for";
}

recording_sink* moving_sink = nullptr;

TEST_F(presenting, a_pointer_moving_during_a_long_wait_goes_up_at_most_once_a_refresh) {
  set_graphics_mode(9);
  waits.for_input();
  moving_sink = &sink;
  sink.pointer_shown = true;
  host.on_pump = [] { ++moving_sink->pointer_x; };  // the hand moves the mouse at every event
  host.event_every = 0.001;
  const int shows_before = sink.shows;
  waits.until(host.clock + 1);
  const int shows = sink.shows - shows_before;
  EXPECT_GE(shows, 55);
  EXPECT_LE(shows, 61);
  EXPECT_GE(sink.pointer_draws, shows);
  host.on_pump = nullptr;
}

TEST_F(presenting, a_sink_that_lost_its_pixels_gets_all_of_them_again) {
  set_graphics_mode(9);
  waits.for_input();
  const int shows = sink.shows;
  waits.for_input();
  EXPECT_EQ(sink.shows, shows) << "nothing changed: nothing shown";
  sink.screen.assign(sink.screen.size(), 0x123456);
  picture.repaint_all();
  waits.for_input();
  EXPECT_EQ(sink.screen, machine_picture(true));
}

// A host's line over the picture: in the sink's pixels on the bottom text
// row alone, the glyphs of the text mode, in the text mode and a graphics
// mode alike; the machine's own picture never has it, and it goes when
// taken away.
TEST_F(presenting, an_overlay_goes_over_the_bottom_row_in_the_sink_alone_and_goes_away) {
  for (const int mode : {3, 9}) {
    if (mode == 3) {
      print_text("The machine's own text");
    } else {
      set_graphics_mode(mode);
    }
    waits.for_input();
    const std::vector<std::uint32_t> machine = machine_picture(true);
    const int width = frame_width(), height = frame_height();
    picture.set_overlay("waiting for Bob 57");
    waits.for_input();
    EXPECT_EQ(machine_picture(true), machine) << mode;
    ASSERT_EQ(sink.screen.size(), machine.size());
    int first_row = height, ink = 0;
    for (std::size_t i = 0; i < machine.size(); ++i) {
      if (sink.screen[i] == machine[i]) continue;
      first_row = std::min(first_row, static_cast<int>(i / width));
      ink += sink.screen[i] == 0xFFFF55 ? 1 : 0;
    }
    EXPECT_EQ(first_row, height - (height >= 400 ? 16 : 14)) << mode;
    EXPECT_GT(ink, 18 * 8) << mode;  // every glyph drawn
    picture.set_overlay("");
    waits.for_input();
    EXPECT_EQ(sink.screen, machine) << mode;
  }
}

}  // namespace
