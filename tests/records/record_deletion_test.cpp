/*
 * Drives the erasing of a player's record through the scoresheet, as a player would by keyboard.
 * Each test writes a history and hands its answers to erase(), which queues the whole dialogue and
 * then runs show_scoresheet to consume it. Afterwards the file's bytes, the rows on the screen,
 * the tones and the reported problems show what was done.
 */
#include <filesystem>

#include "records/scoresheet.h"
#include "records_fixture.h"

namespace {

class record_deletion_test : public records_test {
 protected:
  void SetUp() override {
    records_test::SetUp();
    // Sound is on so that the tests can count tones, and so that silence after Esc means
    // something.
    game.sound_on = true;
    game.player_name = {"", "Ann", "Bob"};
  }

  // Opens the scoresheet, presses Del, answers the prompt with `input` and
  // leaves with F10.
  void erase(const std::vector<std::string>& input) {
    // The keys are taken in the order they are queued, so Del comes first and F10 last; an answer
    // that leaves the prompt open would swallow the F10.
    headless_add_script_line("key Del");
    headless_add_script(input);
    headless_add_script_line("key F10");
    show_scoresheet();
  }
};

TEST_F(record_deletion_test, a_name_typed_in_any_case_with_blanks_erases_its_first_record) {
  write_history({{"ANN", 5, 2, 30, 50},
                 {"BOB", 4, 1, 26, 40},
                 {"CAROL", 3, 1, 20, 30},
                 {"BOB", 1, 0, 9, 9},
                 {"DAVE", 1, 0, 5, 5}});
  // The expect lines check the prompt before the typing starts. The blanks around the name are
  // dropped and it is put in capitals; of the two BOB records only the first goes.
  erase({"expect 23 15 Enter the name to delete: ", "expect 23 55 <Esc> Abort", "type   bob  ", "key Enter"});

  EXPECT_EQ(history(),
            history_bytes({{"ANN", 5, 2, 30, 50}, {"CAROL", 3, 1, 20, 30}, {"BOB", 1, 0, 9, 9}, {"DAVE", 1, 0, 5, 5}}));
  EXPECT_FALSE(std::filesystem::exists("Temp.Dat"));
  // Every record behind the erased one moved up a rank, and the page shows it.
  EXPECT_EQ(screen_text(14, 15, 13), "  2   CAROL  ");
  // Rank 1 is on row 13, so the fifth record stood on row 17, which must be blanked once four
  // remain.
  EXPECT_EQ(screen_text(17, 15, 50), std::string(50, ' '));
  EXPECT_EQ(screen_text(23, 28, 5), "<Del>");
  EXPECT_EQ(game.history_count, 4);
  EXPECT_EQ(tones_of(150), 0);
}

TEST_F(record_deletion_test, the_last_two_records_cannot_be_erased) {
  write_history({{"ANN", 5, 2, 30, 50}, {"BOB", 4, 1, 26, 40}, {"CAROL", 3, 1, 20, 30}});
  // After the erase the help no longer offers Del, and Del is ignored: an
  // opened prompt would wait for more input than the test supplies.
  erase({"type carol", "key Enter", "key Del", "click 23 30"});
  EXPECT_EQ(history(), history_bytes({{"ANN", 5, 2, 30, 50}, {"BOB", 4, 1, 26, 40}}));
  // The help for Del gives way to blanks: 37 of them from column 15 put the F10 text at column 52.
  EXPECT_EQ(screen_text(23, 15, 51), std::string(37, ' ') + "<F10> Finished");
}

TEST_F(record_deletion_test, a_name_not_on_file_changes_nothing) {
  // The record with a blank name is there to show that an empty or blank entry does not match it.
  const std::vector<stored_record> records = {
      {"ANN", 5, 2, 30, 50}, {"Killed^^^^", 4, 1, 26, 40}, {"CAROL", 3, 1, 20, 30}, {"   ", 1, 0, 1, 1}};
  struct missing_case {
    const char* what;
    std::vector<std::string> typed;
  };
  for (const missing_case& c : {
           missing_case{"unknown name", {"type zed"}},
           // Upper-cased, the marker's letters never match the marker itself.
           missing_case{"the marker typed", {"type killed^^^^"}},
           missing_case{"empty entry", {}},
           missing_case{"blanks only", {"type    "}},
       }) {
    SCOPED_TRACE(c.what);
    headless_reset();
    game.sound_on = true;
    write_history(records);
    std::vector<std::string> input = c.typed;
    input.push_back("key Enter");
    input.push_back("expect 23 15 No such name on file!  Press any key...");
    // The message waits for a key; without this one the closing F10 would be used up here.
    input.push_back("key x");
    erase(input);

    EXPECT_EQ(history(), history_bytes(records));
    EXPECT_EQ(tones_of(150), 1);
    EXPECT_EQ(tones_of(110), 1);
    EXPECT_EQ(screen_text(23, 28, 5), "<Del>");
  }
}

TEST_F(record_deletion_test, esc_abandons_the_erase) {
  write_history({{"ANN", 5, 2, 30, 50}, {"BOB", 4, 1, 26, 40}, {"CAROL", 3, 1, 20, 30}});
  const std::string before = history();
  erase({"type bob", "key Esc"});
  EXPECT_EQ(history(), before);
  EXPECT_TRUE(headless_tones().empty());
  EXPECT_EQ(screen_text(23, 28, 18), "<Del> Erase Record");
}

TEST_F(record_deletion_test, a_marked_record_left_by_an_interrupted_erase_goes_with_the_next_one) {
  write_history({{"ANN", 5, 2, 30, 50}, {"Killed^^^^", 4, 1, 26, 40}, {"BOB", 2, 1, 20, 30}, {"CAROL", 1, 0, 9, 9}});
  erase({"type Carol", "key Enter"});
  // Two records go at once: CAROL, who was named, and the marked one.
  EXPECT_EQ(history(), history_bytes({{"ANN", 5, 2, 30, 50}, {"BOB", 2, 1, 20, 30}}));
}

TEST_F(record_deletion_test, a_read_only_history_says_so_and_keeps_every_record) {
  write_history({{"ANN", 5, 2, 30, 50}, {"BOB", 4, 1, 26, 40}, {"CAROL", 3, 1, 20, 30}});
  const std::string before = history();
  std::filesystem::permissions("Cannonix.Dat", std::filesystem::perms::owner_read);
  // A name not on file is still answered as ever; a name on file is not erased.
  erase({"type zed", "key Enter", "expect 23 15 No such name on file!  Press any key...", "key x", "key Del",
         "type bob", "key Enter"});

  EXPECT_EQ(history(), before);
  // Only the try at BOB is reported as a problem; the unknown name got its answer on the screen.
  ASSERT_EQ(headless_problems().size(), 1u);
  EXPECT_EQ(headless_problems()[0], "Cannonix: erasing the record failed: Cannonix.Dat is read-only");
  EXPECT_EQ(screen_text(14, 21, 3), "BOB");
  EXPECT_EQ(screen_text(23, 28, 18), "<Del> Erase Record");
}

}  // namespace
