// The script language as parsed, and the code page 437 conversions the
// dumps and typed text rely on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "hosts/common/script_language.h"
#include "platform/cp437_utf8.h"
#include "platform/pc_scan_codes.h"

namespace {

// Single script lines go through parse_script_line, and the tests look at the commands that come
// out, or at the error; no command is run. parse takes lines that must be accepted and passes 7 as
// their line number, error_of takes those that must be refused. An accepted line may still give an
// empty list, so indexing with [0] is for lines that surely make a command. The last tests check
// the scan code tables and the code page 437 conversions on their own.
std::vector<script_command> parse(const std::string& line) {
  std::vector<script_command> commands;
  std::string error;
  EXPECT_TRUE(parse_script_line(line, 7, commands, error)) << line << ": " << error;
  return commands;
}

// A refused line must leave no half-made command behind; the message is returned so that a test
// can compare its wording.
std::string error_of(const std::string& line) {
  std::vector<script_command> commands;
  std::string error;
  EXPECT_FALSE(parse_script_line(line, 1, commands, error)) << line;
  EXPECT_TRUE(commands.empty()) << line;
  return error;
}

TEST(script_language, keys_by_character_name_and_code) {
  const struct {
    const char* line;
    int character, scan_code;
  } cases[] = {
      {"key a", 'a', 30},       {"key A", 'A', 30},     {"key 2", '2', 3},
      {"key #", '#', 4},        {"key  ", ' ', 57},     {"key Space", ' ', 57},
      {"key Enter", 13, 28},    {"key Esc", 27, 1},     {"key Tab", 9, 15},
      {"key Backspace", 8, 14}, {"key Up", 0, 72},      {"key Down", 0, 80},
      {"key Left", 0, 75},      {"key Right", 0, 77},   {"key Home", 0, 71},
      {"key End", 0, 79},       {"key PgUp", 0, 73},    {"key PgDn", 0, 81},
      {"key Ins", 0, 82},       {"key Del", 0, 83},     {"key F1", 0, 59},
      {"key F10", 0, 68},       {"key #142", 142, 0},   {"key #13", 13, 28},
      {"key 0#121", 0, 121},    {"key \xc3\xa9", 130, 0},  // é
      {"key enter\r", 13, 28},
  };
  // A lone # is the character itself, typed with the US 3 key (scan code 4), while # before digits
  // gives a code: #13 is Enter and also gets its scan code 28. 0#121 sets character 0 and scan
  // code 121 separately. Key names ignore case, and a carriage return at the end of the line is
  // dropped.
  for (const auto& c : cases) {
    const std::vector<script_command> commands = parse(c.line);
    ASSERT_EQ(commands.size(), 1u) << c.line;
    EXPECT_EQ(commands[0].kind, script_kind::key) << c.line;
    EXPECT_EQ(commands[0].character, c.character) << c.line;
    EXPECT_EQ(commands[0].scan_code, c.scan_code) << c.line;
    EXPECT_EQ(commands[0].line, 7);
  }
}

TEST(script_language, type_holds_its_text_in_code_page_437_blanks_included) {
  const std::vector<script_command> commands = parse("type  Jo \xc3\xa4");
  ASSERT_EQ(commands.size(), 1u);
  EXPECT_EQ(commands[0].kind, script_kind::type);
  // One blank ends the command word and the second belongs to the text; the two UTF-8 bytes of ä
  // become the single byte 0x84.
  EXPECT_EQ(commands[0].text, " Jo \x84");
  EXPECT_TRUE(is_input_command(commands[0]));
  // Without text there is nothing to type, so the line is accepted but makes no command.
  EXPECT_TRUE(parse("type").empty());
  // A line of any length stays one command.
  EXPECT_EQ(parse("type " + std::string(1000000, 'x')).size(), 1u);
}

TEST(script_language, blank_and_comment_lines_make_nothing) {
  EXPECT_TRUE(parse("").empty());
  EXPECT_TRUE(parse("   ").empty());
  EXPECT_TRUE(parse("# key Enter").empty());
  EXPECT_TRUE(parse("  # indented comment").empty());
}

TEST(script_language, clicks_holds_and_waits) {
  const script_command click = parse("click 12 40")[0];
  EXPECT_EQ(click.kind, script_kind::click);
  EXPECT_EQ(click.row, 12);
  EXPECT_EQ(click.column, 40);
  // Left out, the buttons and the readings are both 1.
  EXPECT_EQ(click.buttons, 1);
  EXPECT_EQ(click.readings, 1);

  const script_command right = parse("click 1 80 2")[0];
  EXPECT_EQ(right.buttons, 2);

  const script_command hold = parse("hold 30 1 4 25")[0];
  // hold has no kind of its own: it is a click with more readings, and both its buttons and its
  // readings must be given.
  EXPECT_EQ(hold.kind, script_kind::click);
  EXPECT_EQ(hold.row, 30);
  EXPECT_EQ(hold.buttons, 4);
  EXPECT_EQ(hold.readings, 25);

  const script_command wait = parse("wait 0.25")[0];
  EXPECT_EQ(wait.kind, script_kind::wait);
  EXPECT_DOUBLE_EQ(wait.seconds, 0.25);
}

TEST(script_language, output_commands_keep_the_rest_of_the_line) {
  EXPECT_EQ(parse("screen shots/a b.png")[0].text, "shots/a b.png");
  EXPECT_EQ(parse("text t.txt")[0].kind, script_kind::text);
  EXPECT_EQ(parse("colors c.txt")[0].kind, script_kind::colors);
  EXPECT_EQ(parse("state s.txt")[0].kind, script_kind::state);
  EXPECT_EQ(parse("tones n.txt")[0].kind, script_kind::tones);
  EXPECT_EQ(parse("problems p.txt")[0].kind, script_kind::problems);
  EXPECT_EQ(parse("echo  two  blanks")[0].text, " two  blanks");
  // Unlike type, an echo without text still makes a command.
  EXPECT_EQ(parse("echo")[0].text, "");

  const script_command expect = parse("expect 3 5   Name: \xe2\x95\x90")[0];
  EXPECT_EQ(expect.kind, script_kind::expect);
  EXPECT_EQ(expect.row, 3);
  EXPECT_EQ(expect.column, 5);
  // Three blanks follow the column: the first separates, the other two are part of the text looked
  // for.
  EXPECT_EQ(expect.text, "  Name: \xcd");  // ═ is 205
  EXPECT_FALSE(is_input_command(expect));
  EXPECT_TRUE(is_input_command(parse("wait 1")[0]));
}

TEST(script_language, after_delays_one_output_or_check_command) {
  const script_command screen = parse("after 0.25 screen in flight.png")[0];
  // after makes no command of its own; the delay is stored in the command it precedes.
  EXPECT_EQ(screen.kind, script_kind::screen);
  EXPECT_EQ(screen.text, "in flight.png");
  EXPECT_DOUBLE_EQ(screen.after_seconds, 0.25);
  EXPECT_FALSE(is_input_command(screen));
  EXPECT_EQ(parse("after 2 expect 1 1 Angle")[0].text, "Angle");
  // A negative value marks a command without after. A script cannot produce one, as a negative
  // delay is refused below.
  EXPECT_LT(parse("screen now.png")[0].after_seconds, 0);
  for (const char* line :
       {"after", "after 1", "after 1 ", "after x text t", "after -1 text t", "after 1 key a", "after 1 type ab",
        "after 1 wait 2", "after 1 # nothing", "after 1 after 1 text t", "after 1 bogus"}) {
    EXPECT_FALSE(error_of(line).empty()) << line;
  }
}

// Nested afters are refused at the second one, however many follow: the
// line is read once, without copies of its rest (20 000 of them once took
// gigabytes).
TEST(script_language, nested_afters_and_overlong_lines_are_refused_at_once) {
  std::string nested;
  // Eight characters each make 800000, which is within the length limit, so the error must come
  // from the second after and not from the length.
  for (int i = 0; i < 100000; ++i) nested += "after 1 ";
  EXPECT_EQ(error_of(nested + "screen x.png"), "after runs one output or check command");
  // The word type and its blank add five characters, so this line is five over the limit.
  EXPECT_EQ(error_of("type " + std::string(longest_script_line, 'x')),
            "a line is at most " + std::to_string(longest_script_line) + " characters");
  // The five characters of the command fill the line to exactly the limit, which is still allowed.
  EXPECT_EQ(parse(std::string(longest_script_line - 5, ' ') + "key a").size(), 1u);
}

TEST(script_language, the_help_names_every_command) {
  const std::string help = script_help_text();
  for (const char* command : {"key", "type", "click", "hold", "wait", "screen", "text", "colors", "state", "tones",
                              "problems", "expect", "echo", "after"}) {
    // The blanks around the name tie the match to a help entry, so a word inside a description
    // does not count; the help layout has to keep them.
    EXPECT_NE(help.find(std::string("  ") + command + " "), std::string::npos) << command;
  }
}

TEST(script_language, malformed_lines_are_refused) {
  for (const char* line : {"press Enter", "key", "key Enterr", "key F11", "key #256", "key 0#",
                           "click 0 1", "click 1 81", "click 31 1", "click 2", "click 2 3 8",
                           "click x 3", "hold 2 3 1", "hold 2 3 1 0", "wait", "wait -1", "wait soon",
                           "screen", "expect 2 3", "expect 2 3 ", "type \xe2\x82\xac"}) {
    // The refused values lie just outside the ranges: rows end at 30, columns at 80, character
    // codes at 255 and function keys at F10, and both rows and readings start at 1.
    EXPECT_FALSE(error_of(line).empty()) << line;
  }
  EXPECT_FALSE(error_of("problems").empty());
}

TEST(pc_keyboard, alt_keys_have_their_own_scan_codes) {
  const struct {
    int character, alt_scan_code;
  } cases[] = {{'1', 120}, {'2', 121}, {'9', 128}, {'0', 129}, {'-', 130}, {'=', 131},
               {'q', 16},  {'Q', 16},  {'a', 30},  {'m', 50},  {';', 0},   {' ', 0}};
  // Letters give the same code in either case, Q and q both 16; 0 means that Alt with this
  // character has no code.
  for (const auto& c : cases) EXPECT_EQ(alt_scan_code_of_character(c.character), c.alt_scan_code) << c.character;
  EXPECT_EQ(scan_code_of_character(0), 0);
  EXPECT_EQ(scan_code_of_character(130), 0);  // é has no key of its own
}

TEST(code_page_437, every_code_survives_the_trip_through_utf8) {
  // Starts at 1 because code 0 comes out as a blank and would come back as 32.
  for (int code = 1; code < 256; ++code) {
    std::string back;
    ASSERT_TRUE(utf8_to_cp437(cp437_to_utf8(code), back)) << code;
    EXPECT_EQ(back, std::string(1, static_cast<char>(code))) << code;
  }
  EXPECT_EQ(cp437_to_utf8(0), " ");
  EXPECT_EQ(cp437_to_utf8(176), "\xe2\x96\x91");  // ░
  EXPECT_EQ(cp437_to_utf8(201), "\xe2\x95\x94");  // ╔
  EXPECT_EQ(cp437_to_utf8(24), "\xe2\x86\x91");   // ↑
  EXPECT_EQ(cp437_to_utf8(142), "\xc3\x84");      // Ä
}

TEST(code_page_437, text_it_cannot_hold_is_refused) {
  std::string out;
  EXPECT_FALSE(utf8_to_cp437("a\xe2\x82\xac", out));  // €
  // Conversion stops at the first character it cannot hold and keeps what came before it.
  EXPECT_EQ(out, "a");
  EXPECT_FALSE(utf8_to_cp437("\xc3", out));        // cut short
  EXPECT_FALSE(utf8_to_cp437("\xff", out));        // not UTF-8
  EXPECT_TRUE(utf8_to_cp437("\xce\xb2", out));     // Greek beta reads as the German sharp s
  // The same string served all the calls above, so nothing of the earlier "a" may be left in it.
  EXPECT_EQ(out, "\xe1");
}

}  // namespace
