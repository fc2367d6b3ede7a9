/*
 * Checks tones, delays, the calendar clock and random numbers against the headless host, whose
 * time is simulated, so even a delay of a day can be compared with a fixed figure. tone() and
 * delay() move that one clock forward, host_now() reads it, and headless_tones() lists what was
 * played and when it started. The fixture's headless_reset() starts each test at time zero with an
 * empty list; settings such as wait overshoot, seed or start date come after it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/host.h"

namespace {

class speaker_and_clock : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
  }
};

TEST_F(speaker_and_clock, a_run_of_tones_plays_back_to_back_from_the_exact_previous_end) {
  const std::vector<double> ticks = {2, 0.5, 3.3, 1.7, 0.25};
  // Each call waits for the tone before it to end: the second starts at 2 / 18.2 s, the third at
  // 2.5 / 18.2 s, with no rounding to whole ticks.
  double expected_start = 0;
  for (double t : ticks) {
    tone(440, t);
    ASSERT_FALSE(headless_tones().empty());
    EXPECT_DOUBLE_EQ(headless_tones().back().start, expected_start);
    // tone() returns as the tone starts: the program runs on while it sounds.
    EXPECT_DOUBLE_EQ(host_now(), expected_start);
    expected_start += t / ticks_per_second;
  }
  const played_tone& last = headless_tones().back();
  EXPECT_NEAR(last.start + last.ticks / ticks_per_second, 7.75 / 18.2, 1e-12);
}

TEST_F(speaker_and_clock, silent_frequencies_are_timed_pauses_passed_to_the_host) {
  tone(20000, 1);
  tone(32000, 2);
  tone(880, 1);
  ASSERT_EQ(headless_tones().size(), 3u);
  EXPECT_EQ(headless_tones()[0].frequency_hz, 20000);
  EXPECT_EQ(headless_tones()[1].frequency_hz, 32000);
  EXPECT_DOUBLE_EQ(headless_tones()[2].start, 3 / 18.2);
}

TEST_F(speaker_and_clock, a_tone_after_a_quiet_spell_starts_at_once) {
  tone(440, 1);
  // The delay counts from 0, when the tone started, not from its end at 1 / 18.2 s; otherwise the
  // clock would read about 2.555.
  delay(2.5);
  EXPECT_DOUBLE_EQ(host_now(), 2.5);
  tone(440, 1);
  EXPECT_DOUBLE_EQ(headless_tones().back().start, 2.5);
}

TEST_F(speaker_and_clock, delays_in_a_row_keep_their_pace_however_late_each_wait_ends) {
  // 200 flight steps of 12.5 ms on a host that wakes 1 ms late every time:
  // only the last lateness shows.
  headless_set_wait_overshoot(0.001);
  // Each delay aims at the planned end of the one before, not at the late wake-up; otherwise 200 x
  // 1 ms would add up and end at 2.7 s.
  for (int step = 0; step < 200; ++step) delay(0.0125);
  EXPECT_NEAR(host_now(), 2.5 + 0.001, 1e-9);
}

TEST_F(speaker_and_clock, a_delay_after_a_stall_a_tone_or_a_wait_for_input_starts_afresh) {
  struct between_case {
    const char* name;
    double overshoot;
    void (*between)();
    double expected;  // host time after delay(1), whatever came between, delay(1)
  };
  // In the stall row the first delay ends at 1.2, the second aims at 2.2 and wakes at 2.4. The
  // other rows go 1.01, 2.01, 2.02; keeping pace across the break would give 2.01.
  const between_case cases[] = {
      // Far too late to catch up: the next delay counts from now.
      {"stall", 0.2, [] {}, 2.4},
      {"tone", 0.01, [] { tone(440, 0); }, 2.02},
      {"input", 0.01, [] { key_waiting(); }, 2.02},
  };
  for (const between_case& each : cases) {
    headless_reset();
    headless_add_script_line("key a");
    headless_set_wait_overshoot(each.overshoot);
    delay(1);
    each.between();
    delay(1);
    EXPECT_NEAR(host_now(), each.expected, 1e-9) << each.name;
  }
}

TEST_F(speaker_and_clock, a_fresh_machine_forgets_the_old_queue) {
  tone(440, 182);  // ten seconds
  tone(440, 1);
  headless_reset();
  tone(440, 1);
  ASSERT_EQ(headless_tones().size(), 1u);
  EXPECT_EQ(headless_tones()[0].start, 0.0);
}

TEST_F(speaker_and_clock, date_and_time_follow_the_clock_across_midnight) {
  struct case_row {
    int year, month, day, hour, minute, second;
    double later;
    const char* date;
    const char* time;
  };
  // Seconds are cut, not rounded: 59.9 shows as 59. The February rows cover a leap year and a
  // common one; 86400 + 3723 is a day and 1:02:03.
  const case_row rows[] = {
      {1999, 12, 31, 23, 59, 58, 1.9, "12-31-1999", "23:59:59"},
      {1999, 12, 31, 23, 59, 58, 2.0, "01-01-2000", "00:00:00"},
      {2024, 2, 28, 23, 0, 0, 3600.5, "02-29-2024", "00:00:00"},
      {2023, 2, 28, 12, 0, 0, 86400 + 3723, "03-01-2023", "13:02:03"},
      {2000, 1, 1, 0, 0, 0, 0, "01-01-2000", "00:00:00"},
  };
  for (const case_row& row : rows) {
    headless_reset();
    headless_set_max_seconds(2 * 86400);
    headless_set_start_clock(row.year, row.month, row.day, row.hour, row.minute, row.second);
    delay(row.later);
    EXPECT_EQ(date_text(), row.date) << row.date << " " << row.time;
    EXPECT_EQ(time_text(), row.time) << row.date << " " << row.time;
  }
}

TEST_F(speaker_and_clock, clock_seconds_counts_from_midnight_and_wraps) {
  headless_set_start_clock(2001, 5, 6, 23, 59, 0);
  EXPECT_DOUBLE_EQ(clock_seconds(), 86340);
  delay(60.25);
  EXPECT_DOUBLE_EQ(clock_seconds(), 0.25);
}

TEST_F(speaker_and_clock, random_source_is_xoshiro256_starstar_seeded_by_splitmix64) {
  // Known values of the documented generator: any machine must give these.
  headless_set_seed(1);
  seed_random(0);
  // The divisor is 2 to the power 53, so each quotient is exact in a double.
  EXPECT_DOUBLE_EQ(random_real(), 6331357011769570.0 / 9007199254740992.0);
  EXPECT_DOUBLE_EQ(random_real(), 4687676335253193.0 / 9007199254740992.0);
  headless_set_seed(42);
  seed_random(12345.678);  // the host's fixed seed wins over the value
  EXPECT_DOUBLE_EQ(random_real(), 755370490430936.0 / 9007199254740992.0);
}

TEST_F(speaker_and_clock, same_seed_same_sequence_and_every_value_in_range) {
  headless_set_seed(7);
  seed_random(0);
  std::vector<double> first;
  for (int i = 0; i < 10000; ++i) {
    double r = random_real();
    ASSERT_GE(r, 0.0);
    ASSERT_LT(r, 1.0);
    first.push_back(r);
  }
  seed_random(0);
  for (double r : first) ASSERT_EQ(random_real(), r);
}

}  // namespace
