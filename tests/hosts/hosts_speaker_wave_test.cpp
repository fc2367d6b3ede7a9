// The speaker's sample stream: tones meet without gaps or clicks, pauses
// keep their length, and host times map onto samples without drift.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <vector>

#include "hosts/common/speaker_wave.h"

namespace {

std::vector<std::int16_t> render(speaker_synth& synth, int count) {
  std::vector<std::int16_t> out(count);
  speaker_render(synth, out.data(), count);
  return out;
}

int first_sound(const std::vector<std::int16_t>& s, int from = 0) {
  for (int i = from; i < static_cast<int>(s.size()); ++i) {
    if (s[i] != 0) return i;
  }
  return -1;
}

TEST(speaker_wave, a_tone_after_silence_ramps_in_and_out_and_holds_its_length) {
  speaker_synth synth;  // 48 kHz, 48-sample ramps
  speaker_schedule(synth, 100, 580, 1000);
  const std::vector<std::int16_t> s = render(synth, 1000);
  const int amplitude = static_cast<int>(synth.amplitude);
  EXPECT_EQ(first_sound(s), 100);
  EXPECT_LT(std::abs(s[100]), amplitude / 10);  // starts softly: no click
  EXPECT_EQ(std::abs(s[200]), amplitude);
  // 1000 Hz at 48 kHz: the level changes sign every 24 samples.
  EXPECT_GT(s[200 - 100 + 100], 0);
  EXPECT_EQ(s[148 + 10] > 0, s[148 + 11] > 0);
  for (int i = 580 + synth.ramp_samples; i < 1000; ++i) ASSERT_EQ(s[i], 0) << i;
  EXPECT_NE(s[580], 0);  // the end fades out instead of dropping
  EXPECT_LT(std::abs(s[580 + synth.ramp_samples - 2]), amplitude / 10);
}

TEST(speaker_wave, consecutive_tones_keep_full_level_and_phase_across_the_join) {
  speaker_synth joined, single;
  speaker_schedule(joined, 0, 480, 1000);
  speaker_schedule(joined, 480, 960, 1000);
  speaker_schedule(single, 0, 960, 1000);
  EXPECT_EQ(render(joined, 1100), render(single, 1100));

  speaker_synth changing;
  speaker_schedule(changing, 0, 500, 700);
  speaker_schedule(changing, 500, 1000, 1300);
  const std::vector<std::int16_t> s = render(changing, 1000);
  for (int i = changing.ramp_samples; i < 1000; ++i) {
    ASSERT_EQ(std::abs(s[i]), static_cast<int>(changing.amplitude)) << i;  // no dip at the join
  }
}

TEST(speaker_wave, silent_frequencies_are_pauses_of_their_full_length) {
  speaker_synth synth;
  speaker_schedule(synth, 0, 480, 800);
  speaker_schedule(synth, 480, 960, 20000);
  speaker_schedule(synth, 960, 1440, 500);
  const std::vector<std::int16_t> s = render(synth, 1500);
  for (int i = 480 + synth.ramp_samples; i < 960; ++i) ASSERT_EQ(s[i], 0) << i;
  EXPECT_EQ(first_sound(s, 480 + synth.ramp_samples), 960);

  speaker_synth inaudible;
  speaker_schedule(inaudible, 0, 1000, 32000);
  EXPECT_EQ(first_sound(render(inaudible, 1000)), -1);
}

TEST(speaker_wave, host_times_become_samples_that_meet_exactly) {
  speaker_synth synth;
  speaker_timeline timeline;
  render(synth, 4800);  // the device has been running for a while
  const double tick = 1 / 18.2;
  speaker_play(timeline, synth, 10.0, 10.0, tick, 440);
  ASSERT_EQ(synth.segments.size(), 1u);
  const std::int64_t latency = std::llround(timeline.latency * synth.rate);
  EXPECT_EQ(synth.segments[0].start, 4800 + latency);  // no sooner than the latency
  // A run of 30 tones of 0.7 ticks, each asked for a little ahead of its start.
  double start = 10.0 + tick;
  for (int i = 0; i < 30; ++i) {
    speaker_play(timeline, synth, start - 0.02, start, 0.7 * tick, 300 + 10 * i);
    start += 0.7 * tick;
  }
  for (std::size_t i = 1; i < synth.segments.size(); ++i) {
    ASSERT_EQ(synth.segments[i].start, synth.segments[i - 1].end) << i;  // no gaps, no overlaps
  }
  const double cue_samples = (1 + 30 * 0.7) * tick * synth.rate;
  EXPECT_LE(std::abs(static_cast<double>(synth.segments.back().end - synth.segments[0].start) - cue_samples), 1.0);
}

TEST(speaker_wave, a_tone_after_the_queue_ran_dry_starts_a_new_timeline) {
  speaker_synth synth;
  speaker_timeline timeline;
  speaker_play(timeline, synth, 0, 0, 0.01, 440);
  render(synth, 48000);  // a second later everything has played
  // Asked for with the old mapping it would land in the past and be lost.
  speaker_play(timeline, synth, 5.0, 5.0, 0.01, 440);
  ASSERT_EQ(synth.segments.size(), 1u);
  EXPECT_EQ(synth.segments[0].start, 48000 + std::llround(timeline.latency * synth.rate));
  EXPECT_EQ(synth.segments[0].end - synth.segments[0].start, 480);
}

}  // namespace
