/*
 * Tests the settings from the bottom up: reading a number, repairing the three lines in memory,
 * loading them from the file, and then the whole screen driven by scripted keys. The lines sit at
 * indexes 1 to 3 of config_lines as video, audio and speed. A screen test writes the file if it
 * needs one, queues its keys, calls run_configuration and compares the file's bytes, the game
 * state and the screen. Enter makes that call return, while Esc ends the process, so the Esc tests
 * run it in a child process.
 */
#include "screens/configuration.h"

#include <sys/stat.h>

#include <algorithm>

#include "core/game_state.h"
#include "screens_fixture.h"

namespace {

const char* const config_name = "Cannonix.CFG";

class configuration_test : public screens_test {};

// Leading blanks are skipped, but a blank after the sign or between digits ends the number: "- 3"
// is 0 and "3 4" is 3. E and D both start an exponent, and only if digits follow, so "2d2" is 200
// while "1e+" stays 1. Text without a number gives 0.
TEST(leading_number, reads_the_longest_leading_decimal_number_as_basic_val_does) {
  struct number_case {
    const char* line;
    double value;
  };
  const number_case cases[] = {
      {"7", 7},       {" 12", 12},     {"50.5", 50.5},  {"12abc", 12},  {"1.2.3", 1.2},   {"5.", 5},
      {".5", 0.5},    {"+4", 4},       {"-3", -3},      {"  -.25x", -0.25},
      {"1e1", 10},    {"1.5E+1", 15},  {"2d2", 200},    {"25e-1", 2.5}, {"1e", 1},        {"1e+", 1},
      {"3 4", 3},     {"abc", 0},      {"", 0},         {"   ", 0},     {"-", 0},         {".", 0},
      {"- 3", 0},     {"e5", 0},
  };
  for (const number_case& c : cases) EXPECT_DOUBLE_EQ(leading_number(c.line), c.value) << '"' << c.line << '"';
}

TEST_F(configuration_test, validation_keeps_acceptable_lines_and_repairs_the_others) {
  struct validation_case {
    const char *video, *audio, *speed;
    int video_mode;
    bool sound_on;
    int game_speed;
    const char *kept_video, *kept_audio, *kept_speed;
  };
  // Each line is judged by itself, so a bad speed leaves a good video line alone. Case is ignored
  // and extra text after the word is allowed, but the start must be complete: "vga mode" passes,
  // "svga" and "VG" do not, and "no so" is enough where "NO S" is not. The speed is tested against
  // 1 to 99 before rounding, so 0.9 and 99.2 are replaced by 50 although they would round into the
  // range. An accepted line keeps its text: "51.5" stays while 52 is in force.
  const validation_case cases[] = {
      {"EGA", "SOUND", "50", 9, true, 50, "EGA", "SOUND", "50"},
      {"vga", "No sound", "7", 12, false, 7, "vga", "No sound", "7"},
      {"vga mode", "no so", " 12", 12, false, 12, "vga mode", "no so", " 12"},
      {"svga", "nosound", "0", 9, true, 50, "EGA", "SOUND", "50"},
      {"", "", "", 9, true, 50, "EGA", "SOUND", "50"},
      {"VG", "NO S", "100", 9, true, 50, "EGA", "SOUND", "50"},
      {"VGA", "SOUND", "abc", 12, true, 50, "VGA", "SOUND", "50"},
      {"VGA", "SOUND", "-3", 12, true, 50, "VGA", "SOUND", "50"},
      {"VGA", "SOUND", "50.5", 12, true, 50, "VGA", "SOUND", "50.5"},
      {"VGA", "SOUND", "51.5", 12, true, 52, "VGA", "SOUND", "51.5"},
      {"VGA", "SOUND", "1e1", 12, true, 10, "VGA", "SOUND", "1e1"},
      {"VGA", "SOUND", "1", 12, true, 1, "VGA", "SOUND", "1"},
      {"VGA", "SOUND", "99", 12, true, 99, "VGA", "SOUND", "99"},
      {"VGA", "SOUND", "0.9", 12, true, 50, "VGA", "SOUND", "50"},
      {"VGA", "SOUND", "99.2", 12, true, 50, "VGA", "SOUND", "50"},
      {"VGA", "SOUND", "1e400", 12, true, 50, "VGA", "SOUND", "50"},
  };
  for (const validation_case& c : cases) {
    SCOPED_TRACE(std::string(c.video) + " / " + c.audio + " / " + c.speed);
    game.config_lines = {"", c.video, c.audio, c.speed};
    validate_configuration();
    EXPECT_EQ(game.video_mode, c.video_mode);
    EXPECT_EQ(game.sound_on, c.sound_on);
    EXPECT_EQ(game.game_speed, c.game_speed);
    EXPECT_EQ(game.config_lines[1], c.kept_video);
    EXPECT_EQ(game.config_lines[2], c.kept_audio);
    EXPECT_EQ(game.config_lines[3], c.kept_speed);
  }
}

TEST_F(configuration_test, loading_discards_missing_empty_and_short_files_and_ignores_extra_lines) {
  struct load_case {
    const char* name;
    bool file_present;
    std::string contents;
    const char *video, *audio, *speed;
    bool kept;  // the file is still there afterwards
  };
  // Three lines make a usable file, and the last may lack its line end. With fewer the file is
  // removed and the defaults apply. Three empty lines are enough to keep the file: their values
  // are replaced in memory, but not on disk.
  const load_case cases[] = {
      {"no file", false, "", "EGA", "SOUND", "50", false},
      {"empty file", true, "", "EGA", "SOUND", "50", false},
      {"two lines", true, "VGA\r\nNO SOUND\r\n", "EGA", "SOUND", "50", false},
      {"four lines", true, "vga\r\nno sound\r\n12\r\nfourth\r\n", "vga", "no sound", "12", true},
      {"no last line end", true, "VGA\r\nNO SOUND\r\n7", "VGA", "NO SOUND", "7", true},
      {"three empty lines", true, "\r\n\r\n\r\n", "EGA", "SOUND", "50", true},
  };
  for (const load_case& c : cases) {
    SCOPED_TRACE(c.name);
    // A case that keeps its file would otherwise hand it to the next one.
    std::filesystem::remove(config_name);
    if (c.file_present) write_bytes(config_name, c.contents);
    // Old text that must not survive the load, even when there is no file to read.
    game.config_lines = {"", "stale", "stale", "stale"};
    load_configuration();
    EXPECT_EQ(game.config_lines[1], c.video);
    EXPECT_EQ(game.config_lines[2], c.audio);
    EXPECT_EQ(game.config_lines[3], c.speed);
    EXPECT_EQ(exists(config_name), c.kept);
    if (c.kept) {
      EXPECT_EQ(read_bytes(config_name), c.contents) << "loading never writes";
    }
  }
}

TEST_F(configuration_test, draws_the_screen_and_enter_writes_the_defaults_when_there_is_no_file) {
  script({"key Enter"});
  run_configuration();

  EXPECT_EQ(read_bytes(config_name), "EGA\r\nSOUND\r\n50\r\n");
  int files = 0;
  // Counts whatever else is in the folder, under any name, so a leftover copy is found without
  // knowing what it is called.
  for (const auto& entry : std::filesystem::directory_iterator(".")) files += entry.path().filename() != config_name;
  EXPECT_EQ(files, 0) << "no scratch copy is left behind";
  EXPECT_EQ(game.video_mode, 9);
  EXPECT_TRUE(game.sound_on);
  EXPECT_EQ(game.game_speed, 50);

  const std::string divider = chars(204) + chars(205, 12) + chars(185);
  // Read after Enter, when the notice still lies over the audio box. That is why "SOUND" is split:
  // "SO" keeps the box's colours and "UND" has those of the shadow.
  const cell_text cells[] = {
      {1, 1, chars(176), 3, 4},
      {3, 27, "Cannonix ", 14, 1},
      {3, 36, "Game Configuration", 6, 1},
      {20, 4, " Tab ", 1, 3},
      {20, 9, " between the boxes       ", 6, 0},
      {20, 34, " + ", 1, 3},
      {20, 37, " or ", 6, 0},
      {20, 41, " - ", 1, 3},
      {20, 44, " to change the highlighted option", 6, 0},
      {21, 3, " ", 5, 0},
      {21, 4, chars(205, 74), 5, 0},
      {22, 4, " Enter ", 1, 3},
      {22, 11, " to accept the options & continue        ", 6, 0},
      {22, 52, " Esc ", 1, 3},
      {22, 57, " to quit the program", 6, 0},
      {24, 3, chars(176), 8, 0},  // help box shadow
      {8, 5, "Video Mode", 6, 3},
      {9, 3, divider, 4, 3},
      {10, 8, "EGA", 14, 1},  // highlighted at first
      {13, 24, "A", 6, 3},  // the rest of the audio box lies under the notice
      {14, 22, divider.substr(0, 3), 4, 3},
      {15, 24, "SO", 1, 3},  // the rest lies under the notice's shadow
      {15, 26, "UND", 8, 0},
      {10, 73, chars(203), 4, 3},
      {11, 73, chars(186), 4, 3},
      {12, 73, chars(202), 4, 3},
      {11, 40, "Game Speed", 6, 3},
      {11, 50, " (1 = Slow, 99 = Fast)", 0, 3},
      {11, 75, "50", 1, 3},
      {13, 79, chars(176), 8, 0},  // speed box shadow
      {12, 25, chars(201), 4, 0},  // the notice drawn over the audio box
      {13, 28, "Processing--  ", 13, 0},
      {13, 42, "Stand by...", 6, 0},
      {15, 56, chars(176), 8, 0},
  };
  for (const cell_text& c : cells) EXPECT_TRUE(shows(c.row, c.column, c.text, c.fg, c.bg));
}

TEST_F(configuration_test, enter_writes_three_lines_upper_cased_without_trailing_blanks) {
  // Only blanks at the end of a line go: " 12" keeps its leading one. The fourth line is read past
  // and lost in the rewriting.
  write_bytes(config_name, "vga mode  \r\nNo sound \r\n 12\r\nfourth line\r\n");
  script({"key Enter"});
  run_configuration();
  EXPECT_EQ(read_bytes(config_name), "VGA MODE\r\nNO SOUND\r\n 12\r\n");
  EXPECT_EQ(text_at(10, 8, 8), "VGA MODE");
  EXPECT_EQ(game.video_mode, 12);
  EXPECT_FALSE(game.sound_on);
  EXPECT_EQ(game.game_speed, 12);
}

TEST_F(configuration_test, tab_moves_the_highlight_and_change_keys_toggle_video_and_audio) {
  // With no file the screen starts from EGA and SOUND. Space makes the video VGA; in the audio box
  // "+" gives NO SOUND and Del brings SOUND back, since with two choices a key of either direction
  // toggles.
  script({"key Space", "key Tab", "key +", "key Del", "key Tab", "key Enter"});
  run_configuration();
  EXPECT_EQ(read_bytes(config_name), "VGA\r\nSOUND\r\n50\r\n");
  EXPECT_EQ(game.video_mode, 12);
  EXPECT_TRUE(game.sound_on);
  // "SOUND" is padded so that it covers the "NO SOUND" shown before it.
  EXPECT_EQ(text_at(15, 24, 8), "SOUND   ");
  // The highlight stays where it was at Enter, on the speed; the two boxes it left are back in the
  // plain colours.
  EXPECT_EQ(cell_attribute(10, 8), colors(1, 3));
  EXPECT_EQ(cell_attribute(15, 24), colors(1, 3));
  EXPECT_EQ(cell_attribute(11, 75), colors(14, 1));
}

TEST_F(configuration_test, a_video_line_read_as_vga_toggles_to_ega) {
  // The toggle has to go by the mode in force. Comparing the whole line with "VGA" would miss "vga
  // mode" and turn it into VGA instead of EGA.
  write_bytes(config_name, "vga mode\r\nSOUND\r\n50\r\n");
  script({"key Left", "key Enter"});
  run_configuration();
  EXPECT_EQ(game.video_mode, 9);
  EXPECT_EQ(read_bytes(config_name), "EGA\r\nSOUND\r\n50\r\n");
}

TEST_F(configuration_test, three_tabs_bring_the_highlight_back_to_the_video_mode) {
  // The "+" after the third Tab shows where the highlight really is: it changes the video line and
  // leaves the speed at 50.
  script({"key Tab", "key Tab", "key Tab", "key +", "key Enter"});
  run_configuration();
  EXPECT_EQ(read_bytes(config_name), "VGA\r\nSOUND\r\n50\r\n");
  EXPECT_EQ(cell_attribute(10, 8), colors(14, 1));
}

TEST_F(configuration_test, speed_keys_step_by_one_and_other_keys_change_nothing) {
  struct key_case {
    const char* key;
    int speed;
  };
  const key_case cases[] = {
      {"key +", 51},    {"key Up", 51},   {"key Right", 51}, {"key Space", 51}, {"key Ins", 51},
      {"key -", 49},    {"key Down", 49}, {"key Left", 49},  {"key Del", 49},
      {"key x", 50},    {"key Home", 50}, {"key PgUp", 50},  {"key F1", 50},    {"key Backspace", 50},
  };
  for (const key_case& c : cases) {
    SCOPED_TRACE(c.key);
    // Written anew for each key, because the case before has saved its own speed.
    write_bytes(config_name, "EGA\r\nSOUND\r\n50\r\n");
    // Two Tabs lead from the video box past the audio box to the speed.
    script({"key Tab", "key Tab", c.key, "key Enter"});
    run_configuration();
    EXPECT_EQ(game.game_speed, c.speed);
    EXPECT_EQ(read_bytes(config_name), "EGA\r\nSOUND\r\n" + std::to_string(c.speed) + "\r\n");
  }
}

TEST_F(configuration_test, speed_wraps_around_at_both_ends) {
  struct wrap_case {
    const char* start;
    const char* key;
    int speed;
    const char* shown;
  };
  // "  1.4" counts as 1, so one step down wraps to 99 instead of giving 0.4. The screen pads a
  // single digit to two columns, " 1", but the file gets a bare "1".
  const wrap_case cases[] = {{"99", "key +", 1, " 1"}, {"1", "key -", 99, "99"}, {"  1.4", "key Down", 99, "99"}};
  for (const wrap_case& c : cases) {
    SCOPED_TRACE(c.start);
    write_bytes(config_name, std::string("EGA\r\nSOUND\r\n") + c.start + "\r\n");
    script({"key Tab", "key Tab", c.key, "key Enter"});
    run_configuration();
    EXPECT_EQ(game.game_speed, c.speed);
    EXPECT_EQ(text_at(11, 75, 2), c.shown);
    EXPECT_EQ(read_bytes(config_name), "EGA\r\nSOUND\r\n" + std::to_string(c.speed) + "\r\n");
  }
}

// A half is rounded to the even neighbour for the speed in force; the screen
// shows that same speed, so that "+" visibly adds one.
TEST_F(configuration_test, a_half_speed_is_shown_as_the_speed_in_force) {
  // 50.5 rounds to 50. Enter alone writes the line back as it was, so the second run starts from
  // 50.5 again, and its "+" gives 50 + 1 = 51.
  write_bytes(config_name, "EGA\r\nSOUND\r\n50.5\r\n");
  script({"key Enter"});
  run_configuration();
  EXPECT_EQ(game.game_speed, 50);
  EXPECT_EQ(text_at(11, 75, 2), "50");
  EXPECT_EQ(read_bytes(config_name), "EGA\r\nSOUND\r\n50.5\r\n");

  script({"key Tab", "key Tab", "key +", "key Enter"});
  run_configuration();
  EXPECT_EQ(game.game_speed, 51);
  EXPECT_EQ(text_at(11, 75, 2), "51");
}

// Checked by the host while the screen waits for its first key, before the
// notice of Enter covers the audio box.
TEST_F(configuration_test, every_box_is_whole_while_the_screen_waits_for_a_key) {
  write_bytes(config_name, "vga\r\nNo sound\r\n7\r\n");
  // The expectations have to be part of the script, before Esc: the screen is drawn in the child
  // process and is gone when that ends. The file's lower-case words are expected in capitals.
  script({"expect 13 24 Audio Mode", "expect 14 22 ╠════════════╣",
          "expect 15 24 NO SOUND", "expect 10 8 VGA", "expect 11 75  7", "key Esc"});
  EXPECT_EXIT(run_configuration(), testing::ExitedWithCode(0), "");
}

TEST_F(configuration_test, esc_ends_the_program_without_writing_even_after_changes) {
  script({"key Space", "key Tab", "key Space", "key Esc"});
  EXPECT_EXIT(run_configuration(), testing::ExitedWithCode(0), "");
  // The child works in the same folder, so a file it had written would be visible here, unlike its
  // changes in memory.
  EXPECT_FALSE(exists(config_name));

  // The input went to the ended child; start the parent afresh.
  headless_reset();
  start_fresh();
  // The lower-case words and the fourth line would both be lost in any rewriting, so equal bytes
  // mean that Esc wrote nothing.
  const std::string before = "vga\r\nSOUND\r\n33\r\nkept\r\n";
  write_bytes(config_name, before);
  script({"key Space", "key Esc"});
  EXPECT_EXIT(run_configuration(), testing::ExitedWithCode(0), "");
  EXPECT_EQ(read_bytes(config_name), before);
  EXPECT_FALSE(exists("Temp.CFG"));
}

TEST_F(configuration_test, a_settings_file_that_is_not_a_regular_file_gives_the_defaults_and_is_left_alone) {
  struct odd_case {
    const char* what;
    // Makes the odd object under the settings file's name, which must be free at that moment.
    void (*make)();
    std::filesystem::file_type type;
  };
  const odd_case cases[] = {
      {"folder",
       [] {
         std::filesystem::create_directory(config_name);
         write_bytes(std::string(config_name) + "/inside", "VGA\r\nNO SOUND\r\n7\r\n");
       },
       std::filesystem::file_type::directory},
      // Read as it stands, a pipe would wait for ever for a writer.
      {"named pipe", [] { ASSERT_EQ(mkfifo(config_name, 0644), 0); }, std::filesystem::file_type::fifo},
      // Read as it stands, it would never end.
      {"link to an endless device", [] { std::filesystem::create_symlink("/dev/zero", config_name); },
       std::filesystem::file_type::symlink},
  };
  for (const odd_case& c : cases) {
    SCOPED_TRACE(c.what);
    headless_reset();
    start_fresh();
    c.make();
    // Space turns the default EGA into VGA, so mode 12 below can only come from the key, not from
    // the defaults.
    script({"key Space", "key Enter"});
    run_configuration();
    EXPECT_EQ(game.video_mode, 12) << "the change made on the screen holds for the run";
    EXPECT_TRUE(game.sound_on);
    EXPECT_EQ(game.game_speed, 50);
    // Stops the test here if no message was given, as the next check reads the first one.
    ASSERT_EQ(headless_problems().size(), 1u);
    EXPECT_EQ(headless_problems()[0],
              "Cannonix: Cannonix.CFG: not a regular file: the default settings are used, and the file is left alone");
    // symlink_status looks at the link itself; status would follow it and report the device.
    EXPECT_EQ(std::filesystem::symlink_status(config_name).type(), c.type);
    // Frees the name for the next case. The folder goes with its contents, but of the link only
    // the link is removed, not what it points to.
    std::filesystem::remove_all(config_name);
  }
}

TEST_F(configuration_test, a_line_is_read_up_to_255_characters_and_the_rest_of_it_skipped) {
  write_bytes(config_name, "vga" + std::string(400, 'x') + "\r\nNO SOUND" + std::string(300, ' ') + "\r\n7\r\n");
  script({"key Enter"});
  run_configuration();
  EXPECT_EQ(game.config_lines[1], "vga" + std::string(252, 'x'));
  EXPECT_EQ(game.video_mode, 12);
  EXPECT_FALSE(game.sound_on);
  EXPECT_EQ(game.game_speed, 7);
  EXPECT_EQ(read_bytes(config_name), "VGA" + std::string(252, 'X') + "\r\nNO SOUND\r\n7\r\n");
}

TEST_F(configuration_test, a_read_only_settings_file_is_read_and_kept_and_a_change_is_not_saved) {
  struct read_only_case {
    const char* what;
    std::initializer_list<const char*> keys;
    int game_speed;
    std::size_t problems;
  };
  // Enter alone gives no message, although writing would have put "vga" in capitals: a mere
  // difference in case is not a change to report. In the second case the speed of 21 holds for the
  // run while the file keeps its 20.
  const read_only_case cases[] = {
      {"nothing changed: nothing to say", {"key Enter"}, 20, 0},
      {"a change: not saved, and said so", {"key Tab", "key Tab", "key +", "key Enter"}, 21, 1},
  };
  for (const read_only_case& c : cases) {
    SCOPED_TRACE(c.what);
    headless_reset();
    start_fresh();
    // The case before leaves a read-only file, which an ordinary user could not write over;
    // removing it takes only the right to change the folder.
    std::filesystem::remove(config_name);
    const std::string before = "vga\r\nSOUND\r\n20\r\n";
    write_bytes(config_name, before);
    // Comes after the writing, which it would otherwise prevent.
    std::filesystem::permissions(config_name, std::filesystem::perms::owner_read);
    script(c.keys);
    run_configuration();
    EXPECT_EQ(game.video_mode, 12);
    EXPECT_EQ(game.game_speed, c.game_speed);
    EXPECT_EQ(read_bytes(config_name), before);
    EXPECT_EQ(std::filesystem::status(config_name).permissions(), std::filesystem::perms::owner_read);
    ASSERT_EQ(headless_problems().size(), c.problems);
    if (c.problems > 0) {
      EXPECT_EQ(headless_problems()[0], "Cannonix: Cannonix.CFG is read-only: the settings chosen are not saved");
    }
  }
}

}  // namespace
