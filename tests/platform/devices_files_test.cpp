/*
 * Drives numbered files against a real directory: line files, fixed-size records, whole-file reads
 * and replacements, locks, and the finding of names. A typical test plants bytes, works through a
 * file number, then compares the bytes on disk, the returned text or last_file_error(). A number
 * stays taken from opening until close_file, and record fields go through a buffer: define_fields
 * lays it out, set_field fills it, put_record writes it and get_record loads it. The tests of
 * links, modes and owners repeat their cases as root and as an unprivileged user, in a child
 * process that reports back as text.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/file_faults.h"
#include "platform/host.h"
#include "platform/machine.h"
#include "support/as_user.h"
#include "support/scratch_directory.h"

namespace {

// Each test works in a directory of its own, which becomes the current one.
class file_layer : public testing::Test {
 protected:
  void SetUp() override { headless_reset(); }
  void TearDown() override { devices_reset(); }  // closes what a failed test left open

 private:
  // As a member it is built before SetUp and destroyed after TearDown, so devices_reset() closes
  // open files while this object still exists.
  scratch_directory directory_;
};

// Puts each line in brackets, so that an empty line shows as "[]" and a file without lines as "".
// It takes a free number, and so can run while a test holds other files open.
std::string lines_of(const std::string& name) {
  int f = free_file_number();
  EXPECT_TRUE(open_lines(f, name, "input"));
  std::string joined;
  while (!at_end(f)) joined += "[" + read_line(f) + "]";
  close_file(f);
  return joined;
}

TEST_F(file_layer, line_files_are_written_with_cr_lf_and_read_back_without) {
  ASSERT_TRUE(open_lines(1, "Cannonix.CFG", "output"));
  EXPECT_TRUE(write_line(1, "EGA"));
  EXPECT_TRUE(write_line(1, ""));
  EXPECT_TRUE(write_line(1, "50"));
  close_file(1);
  EXPECT_EQ(read_bytes("Cannonix.CFG"), "EGA\r\n\r\n50\r\n");
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[EGA][][50]");
}

TEST_F(file_layer, reading_accepts_lone_lf_and_lone_cr_and_a_last_line_without_end) {
  // CR LF ends a, LF ends b and the first lone CR ends c. The second CR ends a line with nothing
  // in it, and d is ended by the end of the file.
  write_bytes("Mixed.TXT", "a\r\nb\nc\r\rd");
  EXPECT_EQ(lines_of("Mixed.TXT"), "[a][b][c][][d]");
  write_bytes("Empty.TXT", "");
  EXPECT_EQ(lines_of("Empty.TXT"), "");
}

TEST_F(file_layer, output_replaces_what_was_there) {
  write_bytes("Cannonix.CFG", "VGA\r\nNO SOUND\r\n7\r\nextra\r\n");
  ASSERT_TRUE(open_lines(1, "Cannonix.CFG", "output"));
  // The new text is 5 bytes against 25 before, so writing over the start without cutting the file
  // would leave the old lines behind it.
  write_line(1, "EGA");
  close_file(1);
  EXPECT_EQ(read_bytes("Cannonix.CFG"), "EGA\r\n");
}

TEST_F(file_layer, failures_answer_false_and_name_the_file) {
  EXPECT_FALSE(open_lines(1, "Missing.CFG", "input"));
  EXPECT_EQ(last_file_error(), "Missing.CFG: No such file or directory");
  EXPECT_FALSE(delete_file("Gone.Dat"));
  EXPECT_EQ(last_file_error(), "Gone.Dat: No such file or directory");
  // When a rename fails because the source is missing, the error names the source and not the
  // target.
  EXPECT_FALSE(rename_file("Temp.Dat", "Cannonix.Dat"));
  EXPECT_EQ(last_file_error(), "Temp.Dat: No such file or directory");
  // The missing folder is what fails here: a record file that is merely absent would be created.
  EXPECT_FALSE(open_records(2, "no_such_dir/Cannonix.Dat", 18));
  EXPECT_EQ(last_file_error(), "no_such_dir/Cannonix.Dat: No such file or directory");

  ASSERT_TRUE(open_lines(1, "Out.TXT", "output"));
  // The refusal has to come before the file is touched, since opening records creates an absent
  // file; the next line checks that none appeared.
  EXPECT_FALSE(open_records(1, "Other.Dat", 18));  // number already taken
  EXPECT_FALSE(file_exists("Other.Dat"));
  // Number 1 is open for output as a line file, so reading a line answers empty and record calls
  // are refused by kind.
  EXPECT_EQ(read_line(1), "");
  EXPECT_FALSE(get_record(1, 1));
  EXPECT_EQ(last_file_error(), "Out.TXT: not a record file");
  close_file(1);
  // The number is closed by now. Writes answer false, and the length is -1, which keeps "not open"
  // apart from the 0 of an empty file.
  EXPECT_FALSE(write_line(1, "x"));
  EXPECT_FALSE(put_record(1, 1));
  EXPECT_EQ(file_length(1), -1);
}

TEST_F(file_layer, numbers_are_handed_out_lowest_first_and_closing_twice_does_nothing) {
  EXPECT_EQ(free_file_number(), 1);
  ASSERT_TRUE(open_records(1, "A.Dat", 18));
  // Number 1 is taken, so free_file_number() answers 2 here and 3 after this opening.
  ASSERT_TRUE(open_lines(free_file_number(), "B.TXT", "output"));
  EXPECT_EQ(free_file_number(), 3);
  close_file(1);
  // Neither a number already closed nor one that was never opened may disturb the others. Number 2
  // is still open, yet the lowest free number is 1 again.
  close_file(1);
  close_file(77);
  EXPECT_EQ(free_file_number(), 1);
}

// Adds a record layout of a 10-byte name and four 2-byte numbers, 10 + 4 * 2 = 18 bytes, which is
// the record length given to open_records. Both helpers work on file number 1.
class history_records : public file_layer {
 protected:
  // A failed ASSERT_TRUE returns from this helper alone; the calling test goes on, with number 1
  // not open.
  void open_history_like_file() {
    ASSERT_TRUE(open_records(1, "Cannonix.Dat", 18));
    define_fields(1, {10, 2, 2, 2, 2});
  }
  // Fills the buffer of number 1; put_record then writes it to a record. The five fields cover all
  // 18 bytes, so nothing of an earlier record remains in between.
  void fill(const std::string& name, int played, int won, int average, int highest) {
    set_field(1, 1, name);
    set_field(1, 2, int_to_bytes(played));
    set_field(1, 3, int_to_bytes(won));
    set_field(1, 4, int_to_bytes(average));
    set_field(1, 5, int_to_bytes(highest));
  }
};

TEST_F(history_records, an_absent_record_file_is_created_empty) {
  EXPECT_FALSE(file_exists("Cannonix.Dat"));
  open_history_like_file();
  EXPECT_TRUE(file_exists("Cannonix.Dat"));
  // Opening creates the file but writes no record, so it starts with length 0.
  EXPECT_EQ(file_length(1), 0);
}

TEST_F(history_records, a_record_lays_out_its_fields_byte_for_byte) {
  open_history_like_file();
  fill("ABC", 3, 1, 25, 40);
  ASSERT_TRUE(put_record(1, 1));
  // The 16-character name is cut to 10, while "ABC" above is padded with spaces. The numbers take
  // the edges of 16 bits, stored low byte first: 32767 becomes FF 7F, -32768 becomes 00 80 and 256
  // becomes 00 01.
  fill("LONGERNAMETHAN10", -1, 32767, -32768, 256);
  ASSERT_TRUE(put_record(1, 2));
  EXPECT_TRUE(flush_file(1));
  EXPECT_EQ(file_length(1), 36);
  // The length of 18 has to be given, because the literals contain zero bytes and a string built
  // without it would stop at the first one.
  EXPECT_EQ(read_bytes("Cannonix.Dat"), std::string("ABC       \x03\0\x01\0\x19\0\x28\0", 18) +
                                            std::string("LONGERNAME\xFF\xFF\xFF\x7F\0\x80\0\x01", 18));

  // The buffer still holds record 2 from the last put, so finding "ABC" shows that the record was
  // loaded from the file.
  ASSERT_TRUE(get_record(1, 1));
  EXPECT_EQ(get_field(1, 1), "ABC       ");
  EXPECT_EQ(bytes_to_int(get_field(1, 4)), 25);
  ASSERT_TRUE(get_record(1, 2));
  EXPECT_EQ(bytes_to_int(get_field(1, 2)), -1);
  EXPECT_EQ(bytes_to_int(get_field(1, 4)), -32768);
}

TEST_F(history_records, sixteen_bit_values_round_trip_in_two_complement) {
  struct case_row {
    int value;
    const char* bytes;
    // What the two bytes give when read as a signed number. It differs from value for 65535 alone:
    // 65535 - 65536 = -1.
    int back;
  };
  const case_row rows[] = {
      {0, "\0\0", 0},          {1, "\x01\0", 1},          {-1, "\xFF\xFF", -1},
      {255, "\xFF\0", 255},    {256, "\0\x01", 256},      {32767, "\xFF\x7F", 32767},
      {-32768, "\0\x80", -32768}, {65535, "\xFF\xFF", -1},  // only the low 16 bits count
  };
  for (const case_row& row : rows) {
    // Again an explicit length: "\0\0" taken as a plain C string would be empty.
    EXPECT_EQ(int_to_bytes(row.value), std::string(row.bytes, 2)) << row.value;
    EXPECT_EQ(bytes_to_int(int_to_bytes(row.value)), row.back) << row.value;
  }
}

TEST_F(history_records, a_37_byte_file_holds_two_records_and_a_tail_that_reads_as_zeros) {
  write_bytes("Cannonix.Dat", std::string(36, 'r') + "t");
  open_history_like_file();
  // 37 / 18 = 2 in integer division, so the odd byte is not counted as a record.
  EXPECT_EQ(file_length(1) / 18, 2);
  // Record 3 starts at byte 36, where one byte is left. That byte is kept, and the missing rest of
  // the record reads as zeros.
  ASSERT_TRUE(get_record(1, 3));
  EXPECT_EQ(get_field(1, 1), std::string("t") + std::string(9, '\0'));
  ASSERT_TRUE(get_record(1, 9));  // far past the end: all zeros, no error
  EXPECT_EQ(get_field(1, 1), std::string(10, '\0'));

  // Appending as record 3 overwrites the incomplete tail.
  fill("NEW", 1, 1, 30, 30);
  // Record 3 is written over bytes 36 to 53, so the stray byte disappears and the length becomes a
  // whole 3 * 18 = 54.
  ASSERT_TRUE(put_record(1, 3));
  EXPECT_EQ(file_length(1), 54);
  EXPECT_EQ(read_bytes("Cannonix.Dat").substr(36, 10), "NEW       ");
}

TEST_F(history_records, writing_past_the_end_extends_the_file_with_zeros_between) {
  open_history_like_file();
  fill("FAR", 0, 0, 0, 0);
  // Record 3 begins at (3 - 1) * 18 = 36 in an empty file. The two records skipped over become
  // zeros, and 36 + 18 gives the length of 54.
  ASSERT_TRUE(put_record(1, 3));
  EXPECT_EQ(file_length(1), 54);
  ASSERT_TRUE(get_record(1, 1));
  EXPECT_EQ(get_field(1, 1), std::string(10, '\0'));
  // Records are counted from 1; zero and negative numbers are refused for reading and writing
  // alike.
  EXPECT_FALSE(get_record(1, 0));
  EXPECT_FALSE(put_record(1, -2));
}

TEST_F(history_records, a_new_layout_keeps_the_buffer_for_a_whole_record_copy) {
  open_history_like_file();
  fill("COPYME", 4, 2, 33, 50);
  put_record(1, 1);
  ASSERT_TRUE(open_records(2, "Temp.Dat", 18));
  // One field as long as the record on both numbers lets a single get_field and set_field carry
  // all 18 bytes over, whatever the fields within mean.
  define_fields(2, {18});
  define_fields(1, {18});
  ASSERT_TRUE(get_record(1, 1));
  set_field(2, 1, get_field(1, 1));
  ASSERT_TRUE(put_record(2, 1));
  close_file(1);
  close_file(2);
  EXPECT_EQ(read_bytes("Temp.Dat"), read_bytes("Cannonix.Dat"));

  // Laid out again field by field, the buffer still holds the record.
  ASSERT_TRUE(open_records(1, "Temp.Dat", 18));
  // The record is loaded before the fields are laid out. This order shows that define_fields keeps
  // the bytes in the buffer and changes just how they are divided.
  ASSERT_TRUE(get_record(1, 1));
  define_fields(1, {10, 2, 2, 2, 2});
  EXPECT_EQ(get_field(1, 1), "COPYME    ");
  EXPECT_EQ(bytes_to_int(get_field(1, 5)), 50);
}

TEST_F(history_records, fields_that_reach_past_the_record_are_cut_at_its_end) {
  ASSERT_TRUE(open_records(1, "Short.Dat", 4));
  // Field 1 takes bytes 0 to 2, and field 2 would need bytes 3 to 5 of a 4-byte record. It is left
  // with one byte, so "xyz" is stored as "x"; the layout still works although an error text is
  // set.
  define_fields(1, {3, 3});
  EXPECT_EQ(last_file_error(), "Short.Dat: fields longer than the record");
  set_field(1, 2, "xyz");
  EXPECT_EQ(get_field(1, 2), "x");
  set_field(1, 3, "nothing");  // no third field: ignored
  EXPECT_EQ(get_field(1, 3), "");
}

TEST_F(history_records, the_rewrite_ends_with_the_copy_in_the_old_file_place) {
  write_bytes("Cannonix.Dat", "old");
  write_bytes("Temp.Dat", "new");
  EXPECT_TRUE(delete_file("Cannonix.Dat"));
  EXPECT_FALSE(file_exists("Cannonix.Dat"));
  // The target has just been deleted here; further down the same rename runs with the target still
  // present.
  EXPECT_TRUE(rename_file("Temp.Dat", "Cannonix.Dat"));
  EXPECT_FALSE(file_exists("Temp.Dat"));
  EXPECT_EQ(read_bytes("Cannonix.Dat"), "new");
  // An existing target is replaced at once.
  write_bytes("Temp.Dat", "newer");
  EXPECT_TRUE(rename_file("Temp.Dat", "Cannonix.Dat"));
  EXPECT_EQ(read_bytes("Cannonix.Dat"), "newer");
}

// Files copied from a DOS disk carry upper-case names; the game asks in mixed
// case and must find them, and keep them, rather than start new ones.
std::set<std::string> files_here() {
  // Directory order is unspecified, and a set compares without regard to it. Two spellings of one
  // name would show up as two entries.
  std::set<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(".")) names.insert(entry.path().filename().string());
  return names;
}

TEST_F(history_records, names_are_found_without_regard_to_case_and_kept) {
  write_bytes("CANNONIX.CFG", "VGA\r\nON\r\n50\r\n");
  EXPECT_TRUE(file_exists("Cannonix.CFG"));
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[VGA][ON][50]");
  // Opening for output must empty the upper-case file that is there. A second file in mixed case
  // would show in the listing at the end.
  ASSERT_TRUE(open_lines(1, "Cannonix.CFG", "output"));
  EXPECT_TRUE(write_line(1, "EGA"));
  close_file(1);
  EXPECT_EQ(read_bytes("CANNONIX.CFG"), "EGA\r\n");

  write_bytes("CANNONIX.DAT", std::string(18, 'A'));
  open_history_like_file();
  EXPECT_EQ(file_length(1), 18);
  fill("ABC", 3, 1, 25, 40);
  // Record 2 is appended to the one record already in the upper-case file, 18 + 18 = 36 bytes.
  ASSERT_TRUE(put_record(1, 2));
  close_file(1);
  EXPECT_EQ(read_bytes("CANNONIX.DAT").size(), 36u);

  // The rewrite deletes the old file and renames the copy: the copy takes
  // the name the old file had.
  write_bytes("Temp.Dat", "new");
  EXPECT_TRUE(delete_file("Cannonix.Dat"));
  EXPECT_FALSE(file_exists("Cannonix.Dat"));
  EXPECT_TRUE(rename_file("Temp.Dat", "Cannonix.Dat"));
  EXPECT_EQ(read_bytes("CANNONIX.DAT"), "new");
  // Neither Temp.Dat nor a mixed-case twin may be left over.
  EXPECT_EQ(files_here(), (std::set<std::string>{"CANNONIX.CFG", "CANNONIX.DAT"}));
}

TEST_F(history_records, the_exact_name_comes_before_other_cases) {
  write_bytes("CANNONIX.DAT", "upper");
  write_bytes("cannonix.dat", "lower");
  // Neither file matches exactly. Upper-case letters come before lower-case ones in byte order
  // ('A' is 65, 'a' is 97), which makes the choice the same on every run.
  EXPECT_EQ(lines_of("Cannonix.Dat"), "[upper]");  // the first in byte order
  write_bytes("Cannonix.Dat", "exact");
  EXPECT_EQ(lines_of("Cannonix.Dat"), "[exact]");
  // Ignoring case does not extend to parts of a name: all letters have to be there.
  EXPECT_FALSE(file_exists("Cannonix.Da"));
}

TEST_F(file_layer, only_regular_files_are_opened_anything_else_is_refused_at_once) {
  std::filesystem::create_directory("Folder.CFG");
  // Opening a pipe for reading normally blocks until a writer comes, and /dev/zero below never
  // ends. A layer that opened them like ordinary files could hang the test instead of failing it.
  ASSERT_EQ(mkfifo("Pipe.CFG", 0644), 0);
  std::filesystem::create_symlink("/dev/zero", "Zero.CFG");
  for (const char* name : {"Folder.CFG", "Pipe.CFG", "Zero.CFG"}) {
    SCOPED_TRACE(name);
    // Only root's own link to root's device is followed at all.
    if (name[0] == 'Z' && ::geteuid() != 0) continue;
    EXPECT_FALSE(open_lines(1, name, "input"));
    EXPECT_EQ(last_file_error(), std::string(name) + ": not a regular file");
    EXPECT_FALSE(open_records(1, name, 18));
    // A folder cannot even be opened for writing.
    EXPECT_EQ(last_file_error(), std::string(name) + (name[0] == 'F' ? ": Is a directory" : ": not a regular file"));
  }
}

TEST_F(file_layer, a_line_is_read_up_to_255_characters_and_the_rest_of_it_skipped) {
  write_bytes("Long.TXT", std::string(1000, 'a') + "\r\nb\r\n" + std::string(255, 'c') + "\n");
  // Of the 1000 characters 255 are returned and the other 745 dropped, so the next line read is b
  // and not more of the a's. A line of exactly 255 is returned whole, with no empty line after it.
  EXPECT_EQ(lines_of("Long.TXT"), "[" + std::string(255, 'a') + "][b][" + std::string(255, 'c') + "]");
}

TEST_F(file_layer, a_file_without_write_permission_is_opened_read_only) {
  write_bytes("Mine.Dat", std::string(18, 'm'));
  write_bytes("Kept.Dat", std::string(18, 'k'));
  std::filesystem::permissions("Kept.Dat", std::filesystem::perms::owner_read | std::filesystem::perms::group_read);
  ASSERT_TRUE(open_records(1, "Mine.Dat", 18));
  ASSERT_TRUE(open_records(2, "Kept.Dat", 18));
  // The same file is open under numbers 2 and 3 at once, once for records and once for lines, and
  // both report it as read-only.
  ASSERT_TRUE(open_lines(3, "Kept.Dat", "input"));
  EXPECT_FALSE(file_is_read_only(1));
  EXPECT_TRUE(file_is_read_only(2));
  EXPECT_TRUE(file_is_read_only(3));
  ASSERT_TRUE(get_record(2, 1));
  // Record 2 would have lengthened the file, so the comparison below also shows that nothing was
  // appended.
  EXPECT_FALSE(put_record(2, 2));
  EXPECT_EQ(last_file_error(), "Kept.Dat: read-only");
  EXPECT_EQ(read_bytes("Kept.Dat"), std::string(18, 'k'));
}

TEST_F(file_layer, a_whole_file_is_read_in_one_pass) {
  std::string bytes;
  // 540000 bytes in a pattern that repeats every 251. As 251 is prime, a block of a usual buffer
  // size that was lost or read twice would shift the pattern and be noticed.
  for (int i = 0; i < 30000 * 18; ++i) bytes += static_cast<char>(i % 251);
  write_bytes("Cannonix.Dat", bytes);
  ASSERT_TRUE(open_records(1, "Cannonix.Dat", 18));
  // Comes after the opening, so that the count below concerns read_whole_file alone.
  file_faults_clear();
  std::string read;
  ASSERT_TRUE(read_whole_file(1, read, std::size_t{1} << 20));
  EXPECT_EQ(read, bytes);
  int reads = 0;
  // rfind with position 0 matches at the very start only, which makes this a prefix test; its
  // result adds 0 or 1.
  for (const std::string& call : file_calls_made()) reads += call.rfind("read ", 0) == 0;
  // Two leaves room for one read of the contents and one that finds the end.
  EXPECT_LE(reads, 2);
}

TEST_F(file_layer, a_locked_file_is_waited_for_and_then_the_file_under_its_name_is_held) {
  // One way in which the other holder can leave the file before releasing its lock.
  struct holder_case {
    const char* what;
    void (*leave)();  // what the holder does before letting go
    // The contents expected under the name once the lock is held; empty when the file was removed,
    // since a fresh one must then stand in its place.
    std::string then_read;
  };
  const holder_case cases[] = {
      {"nothing", [] {}, "old"},
      {"a new version put in place",
       [] {
         write_bytes("Next.Dat", "new");
         std::filesystem::rename("Next.Dat", "Cannonix.Dat");
       },
       "new"},
      {"the file removed", [] { std::filesystem::remove("Cannonix.Dat"); }, ""},
  };
  for (const holder_case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("Cannonix.Dat", "old");
    // flock belongs to the open file and not to the process, so a separate open here acts like
    // another copy of the program.
    int holder = ::open("Cannonix.Dat", O_RDWR);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);
    // Number 1 is opened while the old file still has the name. In the later cases it therefore
    // refers to a file that is replaced or removed during the wait.
    ASSERT_TRUE(open_records(1, "Cannonix.Dat", 18));
    // The wait is the host's; the other copy runs in real time, so the
    // headless clock must not race past it.
    const double clock_before = host_now();
    // The holder does not let go yet, so this short wait has to run out and answer false.
    EXPECT_FALSE(lock_file(1, 0.05));
    EXPECT_EQ(last_file_error(), "Cannonix.Dat: in use by another copy of the program");
    EXPECT_EQ(host_now(), clock_before);

    // Lets go after 100 ms, when lock_file below should already be waiting. Closing the holder's
    // descriptor releases its lock, and leave() runs before that, so the waiter meets the change
    // as soon as it gets the lock.
    std::thread other([&c, holder] {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      c.leave();
      ::close(holder);
    });
    // An EXPECT and not an ASSERT: returning here would destroy a thread that has not been joined,
    // which ends the whole program.
    EXPECT_TRUE(lock_file(1, 10));
    other.join();
    std::string read;
    ASSERT_TRUE(read_whole_file(1, read, std::size_t{1} << 20));
    EXPECT_EQ(read, c.then_read);
    EXPECT_TRUE(file_exists("Cannonix.Dat"));
    // Now held here: another descriptor cannot take it.
    int second = ::open("Cannonix.Dat", O_RDONLY);
    // The name is opened anew, so a refusal proves that the lock lies on the file now called
    // Cannonix.Dat and not on the one it replaced. LOCK_NB makes the attempt fail instead of
    // waiting.
    EXPECT_NE(::flock(second, LOCK_EX | LOCK_NB), 0);
    ::close(second);
    close_file(1);
  }
}

TEST_F(file_layer, a_replaced_file_leaves_no_scratch_and_only_abandoned_scratch_copies_are_cleared) {
  const auto two_hours_ago = std::filesystem::file_time_type::clock::now() - std::chrono::hours(2);
  write_bytes("Cannonix.Dat", "old");
  write_bytes("Cannonix.Dat.Ab12cD.tmp", "abandoned");
  std::filesystem::last_write_time("Cannonix.Dat.Ab12cD.tmp", two_hours_ago);
  // Left a moment ago by a copy killed while saving: nobody holds it.
  write_bytes("Cannonix.Dat.k1LLed.tmp", "abandoned just now");
  // Held by a copy writing it now.
  write_bytes("Cannonix.Dat.fresh1.tmp", "being written by another copy");
  // The lock is what marks this copy as being written, so the descriptor stays open until the
  // replacement has been checked.
  const int writer = ::open("Cannonix.Dat.fresh1.tmp", O_RDWR);
  ASSERT_EQ(::flock(writer, LOCK_EX), 0);
  // Near misses, old enough to be abandoned: "old" has three characters where the cleared names
  // have six, "ab-12c" contains a hyphen, and the last belongs to another file. They have to
  // survive.
  for (const char* name : {"Cannonix.Dat.old.tmp", "Cannonix.Dat.ab-12c.tmp", "Other.Dat.Ab12cD.tmp"}) {
    write_bytes(name, "not ours");
    std::filesystem::last_write_time(name, two_hours_ago);
  }

  ASSERT_TRUE(replace_file("Cannonix.Dat", "new"));
  EXPECT_EQ(read_bytes("Cannonix.Dat"), "new");
  EXPECT_FALSE(file_exists("Cannonix.Dat.Ab12cD.tmp"));
  EXPECT_FALSE(file_exists("Cannonix.Dat.k1LLed.tmp"));
  EXPECT_TRUE(file_exists("Cannonix.Dat.fresh1.tmp"));
  ::close(writer);
  // The settings alike, though no lock guards their saving.
  write_bytes("Cannonix.CFG.k1LLed.tmp", "left by a killed save");
  ASSERT_TRUE(replace_file("Cannonix.CFG", "EGA\r\nSOUND\r\n50\r\n"));
  EXPECT_FALSE(file_exists("Cannonix.CFG.k1LLed.tmp"));
  // Removed so that the listing at the end holds nothing of the settings.
  std::filesystem::remove("Cannonix.CFG");

  // The holder of the file knows that no other copy is writing one.
  ASSERT_TRUE(open_records(1, "Cannonix.Dat", 18));
  // The writer's descriptor has been closed by now, so the fresh1 copy is no longer held. It is
  // missing from the list below, along with the other abandoned ones.
  ASSERT_TRUE(lock_file(1, 1));
  close_file(1);
  std::vector<std::string> left;
  for (const auto& entry : std::filesystem::directory_iterator(".")) left.push_back(entry.path().filename());
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{"Cannonix.Dat", "Cannonix.Dat.ab-12c.tmp", "Cannonix.Dat.old.tmp",
                                            "Other.Dat.Ab12cD.tmp"}));
}

}  // namespace

namespace {

// A host that keeps the files elsewhere too saves them when this count moves.
TEST_F(file_layer, every_change_on_disk_moves_the_files_version_and_reading_does_not) {
  std::uint64_t seen = files_version();
  // Tells whether the count has changed since the last call and takes the new count as the next
  // starting point. Each check therefore covers just the steps since the one before.
  const auto moved = [&] {
    const bool changed = files_version() != seen;
    seen = files_version();
    return changed;
  };
  EXPECT_TRUE(replace_file("Cannonix.CFG", "EGA\r\nSOUND\r\n50\r\n"));
  EXPECT_TRUE(moved());
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[EGA][SOUND][50]");
  EXPECT_TRUE(file_exists("Cannonix.CFG"));
  EXPECT_FALSE(moved());
  // Creating the empty file is a change by itself, before any record is written.
  ASSERT_TRUE(open_records(1, "Cannonix.Dat", 18));  // created
  EXPECT_TRUE(moved());
  define_fields(1, {18});
  set_field(1, 1, "ANN");
  EXPECT_TRUE(put_record(1, 1));
  EXPECT_TRUE(moved());
  EXPECT_TRUE(get_record(1, 1));
  // Loading a record, asking for the length and closing a file with nothing new to write must
  // leave the count alone.
  EXPECT_EQ(file_length(1), 18);
  close_file(1);
  EXPECT_FALSE(moved());
  EXPECT_TRUE(rename_file("Cannonix.Dat", "Old.Dat"));
  EXPECT_TRUE(moved());
  EXPECT_TRUE(delete_file("Old.Dat"));
  EXPECT_TRUE(moved());
  ASSERT_TRUE(open_lines(1, "Notes.TXT", "output"));
  EXPECT_TRUE(write_line(1, "x"));
  close_file(1);
  // Checked once after closing, so it does not matter which of opening, writing and closing moved
  // the count.
  EXPECT_TRUE(moved());
}

}  // namespace

namespace {

// Links, modes and owners: what the system lets a user do decides, so each
// case runs as root and as nobody, in a forked child that drops to that user.
class careful_files : public file_layer {
 protected:
  // GTEST_SKIP returns from here, so without root neither the chmod nor the test body runs. Mode
  // 0777 is needed because the unprivileged user has to create and rename files in this directory.
  void SetUp() override {
    file_layer::SetUp();
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to plant files of other users and to become nobody";
    ::chmod(".", 0777);
  }
};

// Writes the file as root and then hands it over. The explicit chmod sets the exact mode, whatever
// the umask left.
void plant(const std::string& name, const std::string& bytes, const test_user& owner, mode_t mode) {
  write_bytes(name, bytes);
  if (::chown(name.c_str(), owner.uid, owner.gid) != 0 || ::chmod(name.c_str(), mode) != 0) ADD_FAILURE() << name;
}

void plant_link(const std::string& name, const std::string& to, const test_user& owner) {
  // lchown changes the owner of the link itself; chown would follow it and change the file at its
  // end.
  if (::symlink(to.c_str(), name.c_str()) != 0 || ::lchown(name.c_str(), owner.uid, owner.gid) != 0)
    ADD_FAILURE() << name;
}

void plant_folder(const std::string& name, const test_user& owner, mode_t mode) {
  std::filesystem::create_directory(name);
  if (::chown(name.c_str(), owner.uid, owner.gid) != 0 || ::chmod(name.c_str(), mode) != 0) ADD_FAILURE() << name;
}

// lstat describes a link and not what it leads to. If the name is missing the struct stays zeroed,
// so is_link answers false.
struct stat status_of(const std::string& name) {
  struct stat about {};
  ::lstat(name.c_str(), &about);
  return about;
}

bool is_link(const std::string& name) { return S_ISLNK(status_of(name).st_mode); }

// "" when `actual` is `expected`, otherwise what differs.
std::string differs(const char* what, const std::string& actual, const std::string& expected) {
  return actual == expected ? "" : std::string(what) + ": \"" + actual + "\", not \"" + expected + "\"; ";
}

TEST_F(careful_files, a_link_is_followed_only_when_it_and_its_end_belong_to_the_player_or_root) {
  // One arrangement of links with what should come of it. followed applies to both users, while
  // root_only marks a file that the unprivileged user may read through the link but not replace.
  struct link_case {
    const char* what;
    // Plants Cannonix.CFG and what it leads to; the file at the end is there/end.
    void (*plant)(const test_user& player, const test_user& stranger);
    bool followed;
    bool root_only;  // followed, but only root may write the file at its end
  };
  const link_case cases[] = {
      {"the player's link to the player's file",
       [](const test_user& p, const test_user&) {
         plant("there/end", "old\r\n", p, 0644);
         plant_link("Cannonix.CFG", "there/end", p);
       },
       true, false},
      {"the player's link, absolute, to the player's file",
       [](const test_user& p, const test_user&) {
         plant("there/end", "old\r\n", p, 0644);
         plant_link("Cannonix.CFG", std::filesystem::absolute("there/end").string(), p);
       },
       true, false},
      {"a chain of the player's links",
       [](const test_user& p, const test_user&) {
         plant("there/end", "old\r\n", p, 0644);
         // A relative target is resolved from the folder of the link, so "end" here means
         // there/end.
         plant_link("there/middle", "end", p);
         plant_link("Cannonix.CFG", "there/middle", p);
       },
       true, false},
      {"root's link to root's file",
       [](const test_user&, const test_user&) {
         plant("there/end", "old\r\n", root_user(), 0644);
         plant_link("Cannonix.CFG", "there/end", root_user());
       },
       true, true},
      {"the player's link to a stranger's file",
       [](const test_user& p, const test_user& s) {
         // Mode 0666 lets everybody write, so a refusal must come from who owns the file and not
         // from its permission bits.
         plant("there/end", "old\r\n", s, 0666);
         plant_link("Cannonix.CFG", "there/end", p);
       },
       false, false},
      {"a stranger's link to the stranger's file",
       [](const test_user&, const test_user& s) {
         plant("there/end", "old\r\n", s, 0666);
         plant_link("Cannonix.CFG", "there/end", s);
       },
       false, false},
      {"a stranger's link to root's secret",
       [](const test_user&, const test_user& s) {
         // Root could read this file itself, so in the round as root it is the stranger's link
         // alone that has to stop it.
         plant("there/end", "root's secret\r\n", root_user(), 0600);
         plant_link("Cannonix.CFG", std::filesystem::absolute("there/end").string(), s);
       },
       false, false},
      {"a chain through a stranger's link",
       [](const test_user& p, const test_user& s) {
         plant("there/end", "old\r\n", s, 0666);
         plant_link("there/middle", "end", s);
         plant_link("Cannonix.CFG", "there/middle", p);
       },
       false, false},
      {"the player's link to nothing",
       [](const test_user& p, const test_user&) { plant_link("Cannonix.CFG", "there/end", p); }, false, false},
  };
  for (const test_user& player : both_users()) {
    for (const link_case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " as user " + std::to_string(player.uid));
      std::filesystem::remove_all("there");
      std::filesystem::remove("Cannonix.CFG");
      plant_folder("there", root_user(), 0777);
      c.plant(player, stranger_to(player));
      // Taken as root before the child runs. The planted files all have contents, so an empty text
      // here means that the link leads to nothing.
      const std::string before = read_bytes("there/end");
      // For root's link to root's 0644 file this is true as root and false as the unprivileged
      // user, though both can read it.
      const bool replaced = c.followed && (!c.root_only || player.uid == 0);
      // The child is a separate process, and a failed EXPECT in it would not reach this test.
      // Problems are gathered as text and judged here, with "" for none.
      const std::string answer = run_as(player, [&] {
        std::string problems;
        const bool read = open_lines(1, "Cannonix.CFG", "input");
        close_file(1);
        if (read != c.followed) problems += "read: " + last_file_error() + "; ";
        if (replace_file("Cannonix.CFG", "new\r\n") != replaced) problems += "replaced: " + last_file_error() + "; ";
        // A refusal has to say that the link was not followed, so that the player can tell it from
        // a missing file.
        if (!c.followed && last_file_error().find("not followed") == std::string::npos)
          problems += "no word of the link: " + last_file_error() + "; ";
        return problems;
      });
      EXPECT_EQ(answer, "");
      // A replacement has to change the file at the end of the link; renaming a new file over
      // Cannonix.CFG would turn the link into a plain file.
      EXPECT_TRUE(is_link("Cannonix.CFG"));
      EXPECT_EQ(read_bytes("there/end"), replaced ? "new\r\n" : before);
      if (!c.followed) {
        // A refused link must neither create nor remove the file at its end.
        EXPECT_EQ(std::filesystem::exists("there/end"), !before.empty());
      }
      // The planted names have no extension, so one found here would be a scratch copy left beside
      // the file.
      for (const auto& entry : std::filesystem::directory_iterator("there"))
        EXPECT_EQ(entry.path().extension(), "") << entry.path();
    }
  }
}

TEST_F(careful_files, a_replaced_file_keeps_its_mode_and_where_the_system_allows_its_owner) {
  // One file, described by its owner and mode, with the outcome for the unprivileged user; root is
  // expected to replace it and keep its owner in every case.
  struct mode_case {
    const char* what;
    bool strangers;  // the file belongs to a stranger to the player
    mode_t mode;
    bool replaced_by_nobody;
    bool owner_kept_by_nobody;  // only root may give a file away
  };
  const mode_case cases[] = {
      {"the player's private file", false, 0600, true, true},
      {"the player's file for the group", false, 0640, true, true},
      {"the player's file for all", false, 0664, true, true},
      {"a stranger's file the player may write", true, 0666, true, false},
      {"a stranger's file the player may only read", true, 0644, false, true},
  };
  for (const test_user& player : both_users()) {
    const test_user stranger = stranger_to(player);
    for (const mode_case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + " as user " + std::to_string(player.uid));
      const test_user owner = c.strangers ? stranger : player;
      // Planting anew sets contents, owner and mode again, so a change of owner in one case does
      // not carry over to the next.
      plant("Cannonix.Dat", "old", owner, c.mode);
      const bool replaced = player.uid == 0 || c.replaced_by_nobody;
      const std::string answer = run_as(player, [&] {
        return replace_file("Cannonix.Dat", "new") == replaced ? "" : "replaced: " + last_file_error();
      });
      EXPECT_EQ(answer, "");
      EXPECT_EQ(read_bytes("Cannonix.Dat"), replaced ? "new" : "old");
      const struct stat after = status_of("Cannonix.Dat");
      // The mask drops the file type and keeps the permission bits together with set-id and
      // sticky.
      EXPECT_EQ(after.st_mode & 07777, c.mode);
      // A stranger's 0666 file replaced by the unprivileged user ends up as that user's own. The
      // 0644 one counts as kept, because it was not replaced at all.
      const bool owner_kept = player.uid == 0 || c.owner_kept_by_nobody;
      EXPECT_EQ(after.st_uid, owner_kept ? owner.uid : player.uid);
      EXPECT_EQ(after.st_gid, owner_kept ? owner.gid : player.gid);
    }
  }
}

TEST_F(careful_files, a_folder_that_cannot_be_listed_or_written_gets_the_right_words) {
  for (const test_user& player : both_users()) {
    SCOPED_TRACE("as user " + std::to_string(player.uid));
    std::filesystem::remove_all("unlisted");
    std::filesystem::remove_all("locked");
    // 0333 allows creating and renaming files but not listing them; 0555 for the other folder
    // allows listing but no new files.
    plant_folder("unlisted", player, 0333);
    plant_folder("locked", player, 0555);
    const std::string answer = run_as(player, [] {
      std::string problems;
      // Written, renamed and in place: that the folder cannot be listed is no failure.
      if (!replace_file("unlisted/Cannonix.CFG", "EGA\r\n")) problems += "first save: " + last_file_error() + "; ";
      if (!replace_file("unlisted/Cannonix.CFG", "VGA\r\n")) problems += "second save: " + last_file_error() + "; ";
      // Root is not bound by the folder's mode and may succeed here, which is why success counts
      // as a problem for the other user alone.
      if (open_records(1, "locked/Cannonix.Dat", 18)) {
        close_file(1);
        if (::geteuid() != 0) {
          problems += "a history was made in a read-only folder; ";
        }
      } else {
        problems += differs("no history", last_file_error(),
                            "locked/Cannonix.Dat: cannot be made in this folder: Permission denied");
      }
      return problems;
    });
    EXPECT_EQ(answer, "");
    ::chmod("unlisted", 0700);
    EXPECT_EQ(read_bytes("unlisted/Cannonix.CFG"), "VGA\r\n");
    ::chmod("locked", 0700);
  }
}

TEST_F(file_layer, a_line_file_is_read_no_further_than_one_megabyte) {
  // A line without end must not stall the start.
  write_bytes("Cannonix.CFG", std::string(2 << 20, 'a') + "\r\nVGA\r\n");
  // The file holds 2 MiB of a's, so the VGA line lies beyond the bound and must not appear.
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[" + std::string(255, 'a') + "]");
  // Lengthens the file to 8 GiB without writing the data; reading on to its end would take
  // noticeably long.
  ASSERT_EQ(::truncate("Cannonix.CFG", std::int64_t{8} << 30), 0);
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[" + std::string(255, 'a') + "]");
  // Up to the bound, lines are read as ever.
  write_bytes("Cannonix.CFG", std::string((1 << 20) - 2, 'b') + "\r\nVGA\r\n");
  // Two bytes short of 1 MiB plus CR LF fills the bound exactly, so VGA starts just past it. With
  // 20 bytes to spare, as below, the 7 bytes of "\r\nVGA\r\n" fit and the line is read.
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[" + std::string(255, 'b') + "]");
  write_bytes("Cannonix.CFG", std::string((1 << 20) - 20, 'b') + "\r\nVGA\r\n");
  EXPECT_EQ(lines_of("Cannonix.CFG"), "[" + std::string(255, 'b') + "][VGA]");
}

TEST_F(file_layer, a_whole_file_over_its_bound_is_not_read) {
  // The first two sizes lie at the bound and one byte over it. 2 GiB is one more than a signed
  // 32-bit number can hold, and 40 GiB cut to 32 bits would be 0 and pass as small.
  for (const std::int64_t size :
       {std::int64_t{1000}, std::int64_t{1001}, std::int64_t{2} << 30, std::int64_t{40} << 30}) {
    SCOPED_TRACE(size);
    write_bytes("Cannonix.Dat", "");
    ASSERT_EQ(::truncate("Cannonix.Dat", size), 0);
    ASSERT_TRUE(open_records(1, "Cannonix.Dat", 18));
    // Starts filled, so that a refused read is seen to empty the string and not leave old contents
    // in it.
    std::string bytes = "x";
    EXPECT_EQ(read_whole_file(1, bytes, 1000), size <= 1000);
    EXPECT_EQ(bytes.size(), size <= 1000 ? static_cast<std::size_t>(size) : 0u);
    if (size > 1000) {
      EXPECT_NE(last_file_error().find("too large (" + std::to_string(size)), std::string::npos);
    }
    close_file(1);
  }
}

}  // namespace
