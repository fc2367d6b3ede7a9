// The headless host: input reaches the program only when it looks for it,
// clicks live for pointer readings, and the clock is virtual.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

#include "flow/main_flow.h"
#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/display.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/scratch_directory.h"

namespace {

namespace fs = std::filesystem;

class headless_host : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
    start_up();
  }

  std::string path(const std::string& name) const { return (directory_.path() / name).string(); }

  // A member, so it lives as long as the test whose outputs go into it.
  scratch_directory directory_;
};

struct reading {
  int buttons, x, y;
};

// Driver function 3 returns the buttons in bx and the pixel position in cx and dx. Each call
// counts as one reading and can use up a click, so keep the result when more than one of its
// values is needed.
reading read_pointer() {
  const mouse_registers r = mouse_call(3);
  return reading{r.bx, r.cx, r.dx};
}

TEST_F(headless_host, a_key_arrives_only_when_the_program_looks_and_finds_none) {
  headless_add_script({"key a", "key Up"});
  EXPECT_TRUE(key_waiting());
  EXPECT_TRUE(key_waiting());  // still the first key: nothing more is handed over
  EXPECT_EQ(read_key(), "a");
  // An extended key is a zero followed by its scan code. The length 2 is needed because the zero
  // would otherwise end the string.
  EXPECT_EQ(read_key(), std::string("\0\x48", 2));
}

TEST_F(headless_host, typed_text_survives_a_flush_before_every_key_and_the_next_command_waits_for_its_end) {
  const std::string dump = path("screen.txt");
  headless_add_script({"type a b", "text " + dump, "key c"});
  std::string got;
  for (int i = 0; i < 4; ++i) {
    // Setting the head to the tail empties the keyboard buffer. No text is lost, because only one
    // typed character is handed over per look.
    poke_byte(keyboard_head_address, peek_byte(keyboard_tail_address));
    ASSERT_TRUE(key_waiting());
    // Rounds 0 to 2 bring "a", the blank and "b". Only the look in round 3 finds the typed text
    // finished, runs the dump and brings "c".
    EXPECT_EQ(fs::exists(dump), i == 3);
    got += read_key();
  }
  EXPECT_EQ(got, "a bc");
}

TEST_F(headless_host, a_click_is_down_for_one_reading_at_the_middle_of_its_cell) {
  // Function 0 resets the driver, which the click tests do before they queue a command.
  mouse_call(0);
  headless_add_script_line("click 3 10");
  const reading first = read_pointer();
  EXPECT_EQ(first.buttons, 1);
  EXPECT_EQ(first.x, 9 * 8 + 4);
  EXPECT_EQ(first.y, 2 * 8 + 4);  // 8 pixel rows a text row in text mode
  const reading second = read_pointer();
  EXPECT_EQ(second.buttons, 0);
  // Letting go of the button leaves the pointer where the click put it.
  EXPECT_EQ(second.x, first.x);
}

TEST_F(headless_host, cells_are_as_tall_as_the_graphics_mode_draws_them) {
  // Pairs of mode and cell height. The middle of row 25 is 24 * 14 + 7 = 343 in mode 9 and 24 * 16
  // + 8 = 392 in mode 12.
  for (const auto& [mode, height] : {std::pair{9, 14}, std::pair{12, 16}}) {
    set_graphics_mode(mode);
    mouse_call(0);
    headless_add_script_line("click 25 80 2");
    const reading r = read_pointer();
    EXPECT_EQ(r.buttons, 2);
    EXPECT_EQ(r.x, 79 * 8 + 4);
    EXPECT_EQ(r.y, 24 * height + height / 2) << mode;
    // Sees the button up again, so this click is over before the next mode is set.
    read_pointer();
  }
}

TEST_F(headless_host, a_click_delivered_at_a_key_poll_is_seen_by_the_next_reading) {
  mouse_call(0);
  headless_add_script_line("click 1 1");
  // The look takes the click from the script but finds no key. The button then stays down until a
  // reading has seen it.
  EXPECT_FALSE(key_waiting());
  EXPECT_EQ(read_pointer().buttons, 1);
  EXPECT_EQ(read_pointer().buttons, 0);
}

TEST_F(headless_host, a_click_no_reading_sees_is_dropped) {
  mouse_call(0);
  headless_add_script({"click 5 5", "key x"});
  EXPECT_FALSE(key_waiting());  // the click came, but only keys are read here
  EXPECT_TRUE(key_waiting());   // looking again drops it and brings the key
  EXPECT_EQ(read_pointer().buttons, 0);
  EXPECT_EQ(read_key(), "x");
}

TEST_F(headless_host, a_hold_stays_down_for_its_readings_even_across_pauses) {
  mouse_call(0);
  // Row 4, column 4, button 2, for three readings.
  headless_add_script_line("hold 4 4 2 3");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(read_pointer().buttons, 2) << i;
    // Moves the clock between the readings, which shows that a hold is measured in readings and
    // not in time.
    delay(0.2);
  }
  EXPECT_EQ(read_pointer().buttons, 0);
}

TEST_F(headless_host, the_next_key_waits_while_the_program_answers_a_click) {
  mouse_call(0);
  headless_add_script({"click 2 2", "key k"});
  EXPECT_EQ(read_pointer().buttons, 1);
  // A poll right after the reading must not bring a key while the button is down.
  EXPECT_FALSE(key_waiting());
  // After one refused look the script moves on, so the key comes although no reading has seen the
  // button up yet.
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_pointer().buttons, 0);
}

TEST_F(headless_host, consecutive_clicks_each_meet_a_reading) {
  mouse_call(0);
  headless_add_script({"click 2 2", "click 6 6 4"});
  EXPECT_EQ(read_pointer().buttons, 1);
  // The second click is down at the very next reading, with no reading between them that shows the
  // button up.
  const reading second = read_pointer();
  EXPECT_EQ(second.buttons, 4);
  EXPECT_EQ(second.x, 5 * 8 + 4);
  EXPECT_EQ(read_pointer().buttons, 0);
}

TEST_F(headless_host, a_click_goes_through_the_drivers_confinement) {
  mouse_call(0);
  // Functions 7 and 8 confine x to 100..200 and y to 40..60. The middle of cell 1 1 is (4, 4), so
  // the click ends up in the nearest corner, (100, 40).
  mouse_call(7, 0, 100, 200);
  mouse_call(8, 0, 40, 60);
  headless_add_script_line("click 1 1");
  const reading r = read_pointer();
  EXPECT_EQ(r.x, 100);
  EXPECT_EQ(r.y, 40);
}

TEST_F(headless_host, wait_moves_the_virtual_clock_and_the_clock_never_goes_back) {
  headless_add_script({"wait 2.5", "key x"});
  // This look carries out the wait, which moves the clock at once, and returns without a key. The
  // next look brings it.
  EXPECT_FALSE(key_waiting());
  EXPECT_DOUBLE_EQ(host_now(), 2.5);
  EXPECT_TRUE(key_waiting());
  host_wait_until(4);
  // 3 has already passed, so the call must leave the clock at 4.
  host_wait_until(3);
  EXPECT_DOUBLE_EQ(host_now(), 4);
}

TEST_F(headless_host, output_commands_run_at_the_look_before_the_next_input) {
  const std::string dump = path("screen.txt");
  headless_add_script({"key a", "text " + dump, "key b"});
  ASSERT_TRUE(key_waiting());
  read_key();
  locate(2, 3);
  print_text("Hello");
  EXPECT_FALSE(fs::exists(dump));
  // The buffer is empty, so this look goes on in the script: it runs the dump first and then
  // brings "b".
  ASSERT_TRUE(key_waiting());
  const std::string text = read_bytes(dump);
  // Each of the 25 rows is 80 characters and a newline. Row 2 therefore starts at byte 81, and
  // column 3 is two bytes further.
  ASSERT_EQ(text.size(), 25u * 81u);
  EXPECT_EQ(text.substr(81 + 2, 5), "Hello");
  EXPECT_EQ(read_key(), "b");
}

TEST_F(headless_host, an_after_command_runs_inside_the_programs_wait_at_its_moment) {
  const std::string early = path("early.txt"), late = path("late.txt"), never = path("never.txt");
  host_wait_until(1);
  // The delays count from the moment the line is reached, so at 1 s they fall due at 1.5, 3 and 10
  // s.
  headless_add_script({"after 0.5 text " + early, "after 2 text " + late, "after 9 text " + never, "key a"});
  ASSERT_TRUE(key_waiting());  // the `after` lines are reached here, at 1 s
  read_key();
  print_text("Before");
  host_wait_until(1.4);
  EXPECT_FALSE(fs::exists(early));
  host_wait_until(2.5);  // passes 1.5 s: the picture as it stands in this wait
  EXPECT_DOUBLE_EQ(host_now(), 2.5);
  print_text(" after");
  host_wait_until(3.5);
  EXPECT_EQ(read_bytes(early).substr(0, 6), "Before");
  // 3 s falls within the wait that ends at 3.5, after the second print, so this dump holds both
  // pieces.
  EXPECT_EQ(read_bytes(late).substr(0, 12), "Before after");
  headless_finish_script();
  EXPECT_FALSE(fs::exists(never)) << "its moment never came";
}

// Its moment has come although the clock never moved on: at the next wait
// for input, or at the end, not never.
TEST_F(headless_host, an_after_0_runs_even_when_no_time_passes) {
  const std::string next = path("next.txt"), last = path("last.txt");
  headless_add_script({"after 0 text " + next, "key a", "key b", "after 0 text " + last});
  ASSERT_TRUE(key_waiting());
  read_key();
  print_text("Shown");
  ASSERT_TRUE(key_waiting());  // the program looks for input again
  // The text was printed after the command had been reached, so the dump ran at the second look
  // and not at the first.
  EXPECT_EQ(read_bytes(next).substr(0, 5), "Shown");
  EXPECT_EQ(read_key(), "b");
  // Only here is the last line reached, with no further look to run it, so finishing the script
  // has to.
  headless_finish_script();
  EXPECT_TRUE(fs::exists(last));
}

TEST_F(headless_host, dumps_show_code_page_437_as_utf8_and_colours_as_hex) {
  set_colors(14, 1);
  locate(1, 1);
  print_text("\xc9\xcd\xb0");  // ╔═░
  const std::string text = headless_text_dump();
  // Each of the three characters takes three bytes in UTF-8, hence nine.
  EXPECT_EQ(text.substr(0, 9), "\xe2\x95\x94\xe2\x95\x90\xe2\x96\x91");
  const std::string colors = headless_colors_dump();
  // A cell is two hex digits, foreground then background: 14 on 1 gives E1. A row is thus 160
  // digits and a newline.
  EXPECT_EQ(colors.substr(0, 6), "E1E1E1");
  EXPECT_EQ(colors.size(), 25u * 161u);
}

TEST_F(headless_host, tones_are_listed_with_start_frequency_and_ticks) {
  const std::string list = path("tones.txt");
  host_play_tone(1.5, 440, 2);
  // A tick is 1 / 18.2 s, so this tone starts where the first ends: 1.5 + 0.109890 = 1.609890.
  host_play_tone(1.5 + 2 / 18.2, 20000, 0.5);
  headless_add_script({"tones " + list});
  headless_finish_script();
  EXPECT_EQ(read_bytes(list), "1.500000 440 2\n1.609890 20000 0.5\n");
}

TEST_F(headless_host, problems_reach_standard_error_and_the_problems_listing) {
  const std::string list = path("problems.txt");
  testing::internal::CaptureStderr();
  report_problem("Cannonix: saving the settings failed: Cannonix.CFG: No space left on device");
  report_problem("second");
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Cannonix: saving the settings failed: Cannonix.CFG: No space left on device\nsecond\n");
  headless_add_script({"problems " + list});
  headless_finish_script();
  EXPECT_EQ(read_bytes(list), "Cannonix: saving the settings failed: Cannonix.CFG: No space left on device\nsecond\n");
  headless_reset();
  EXPECT_TRUE(headless_problems().empty());
}

TEST_F(headless_host, running_out_of_input_aborts_a_test) {
  // Without the harness switch a used-up script aborts, so a test that scripts too few keys fails
  // instead of waiting for ever.
  EXPECT_DEATH(key_waiting(), "script is used up");
}

TEST_F(headless_host, the_harness_ends_the_program_when_the_script_is_used_up) {
  headless_set_end_when_script_used_up(true);
  EXPECT_EXIT(key_waiting(), testing::ExitedWithCode(0), "");
}

TEST_F(headless_host, passing_the_time_limit_ends_with_code_2) {
  headless_set_max_seconds(10);
  delay(9.5);
  // One more second would make 10.5. The exit happens in a child process, so the clock here stays
  // at 9.5 and the scripted wait can be tried against the same limit.
  EXPECT_EXIT(delay(1), testing::ExitedWithCode(2), "virtual time passed 10 seconds");
  headless_add_script_line("wait 20");
  EXPECT_EXIT(key_waiting(), testing::ExitedWithCode(2), "virtual time");
}

TEST_F(headless_host, a_script_line_past_the_longest_ends_the_run_naming_it) {
  {
    std::FILE* file = std::fopen(path("long.txt").c_str(), "wb");
    ASSERT_NE(file, nullptr);
    std::fputs("key a\n", file);
    const std::string part(1 << 16, 'x');
    for (int i = 0; i < 48; ++i) std::fputs(part.c_str(), file);  // 3 MiB without a newline
    std::fclose(file);
  }
  EXPECT_EXIT(headless_read_script_file(path("long.txt")), testing::ExitedWithCode(3),
              "script line 2: a line is at most 1048576 characters");
}

TEST_F(headless_host, a_failed_expect_ends_with_code_1_naming_its_line) {
  locate(4, 10);
  print_text("Ready");
  // The line starting with # counts too, so the failing command is number 3. "Ready" begins at
  // column 10, so the text at column 11 begins with "eady".
  headless_add_script({"expect 4 10 Ready", "# the next one fails", "expect 4 11 Ready"});
  EXPECT_EXIT(headless_finish_script(), testing::ExitedWithCode(1), "script line 3: expected \"Ready\" at 4 11");
}

TEST_F(headless_host, the_end_of_the_program_still_runs_the_outputs_left) {
  const std::string dump = path("final.txt");
  // Nothing ever reads the q, yet the dump behind it must run when the program ends, and the exit
  // code stays 5.
  headless_add_script({"key q", "text " + dump, "echo done"});
  EXPECT_EXIT(host_exit(5), testing::ExitedWithCode(5), "");
  EXPECT_TRUE(fs::exists(dump));  // written by the program before it ended
}

TEST_F(headless_host, an_unwritable_output_is_an_error_not_silence) {
  // The directory doesn't exist, so the file can't be opened. Code 3 is also used for a script
  // line that is too long; a failed expect gives 1 and the time limit 2.
  headless_add_script({"text " + path("no/such/dir/t.txt")});
  EXPECT_EXIT(headless_finish_script(), testing::ExitedWithCode(3), "cannot write");
}

TEST_F(headless_host, reset_brings_back_a_fresh_machine) {
  // Each value set here differs from the one expected after the reset, or the checks below would
  // pass without it.
  headless_set_seed(99);
  headless_set_mouse_installed(false);
  headless_set_start_clock(2024, 2, 29, 23, 59, 58);
  headless_set_max_seconds(1);
  host_play_tone(0, 500, 1);
  host_flash();
  headless_add_script_line("key a");
  keyboard_push('z', 44);

  headless_reset();
  std::uint64_t seed = 0;
  EXPECT_TRUE(host_fixed_seed(seed));
  EXPECT_EQ(seed, 1u);
  EXPECT_TRUE(host_mouse_installed());
  int year, month, day;
  host_start_date(year, month, day);
  // Packs the date into one number: 2000 * 10000 + 1 * 100 + 1.
  EXPECT_EQ(year * 10000 + month * 100 + day, 20000101);
  EXPECT_DOUBLE_EQ(host_start_seconds_since_midnight(), 12 * 3600);
  EXPECT_DOUBLE_EQ(host_now(), 0);
  EXPECT_TRUE(headless_tones().empty());
  EXPECT_EQ(headless_flash_count(), 0);
  // Would end the run if the limit of 1 second set above were still in force.
  delay(3000);  // the time limit is back at an hour
  EXPECT_DEATH(key_waiting(), "script is used up");  // neither the script nor the key is left
}

}  // namespace

namespace {

// Counts newlines, which works for the tone listing because each of its lines ends with one.
int lines_of(const std::string& text) {
  int lines = 0;
  for (char c : text) lines += c == '\n';
  return lines;
}

}  // namespace

TEST_F(headless_host, the_harness_keeps_tones_only_while_a_listing_is_still_to_come) {
  headless_keep_tones_for_listings();
  // Two listings, so that the first can be seen to leave the tones in place for the second.
  headless_add_script({"tones " + path("early.txt"), "key a", "tones " + path("late.txt"), "key b"});
  tone(440, 1);
  tone(880, 1);
  ASSERT_TRUE(key_waiting());  // the first listing runs, then the key arrives
  read_key();
  EXPECT_EQ(lines_of(read_bytes(path("early.txt"))), 2);
  tone(220, 1);
  ASSERT_TRUE(key_waiting());
  EXPECT_EQ(lines_of(read_bytes(path("late.txt"))), 3);  // every tone so far, as always
  // No listing can come any more: nothing is kept.
  tone(110, 1);
  // Not only is the new tone left out, the three earlier ones are gone as well.
  EXPECT_TRUE(headless_tones().empty());
}
