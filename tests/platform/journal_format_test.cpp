/*
 * Checks that a replay journal survives encoding and decoding unchanged, that damaged or lying
 * files are refused with a fitting message, and that the byte packer restores its input exactly.
 * One journal holding many edge values feeds the round trip, the cut and changed files and the
 * trip through the disk. To get past the checksum and reach the checks on single fields, a test
 * encodes a journal, strips its last four bytes, alters the body and seals it again, in that
 * order. The packing tests stand apart and share nothing with the journals.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <random>
#include <string>

#include "platform/byte_packing.h"
#include "platform/journal_format.h"
#include "support/journal_entries.h"
#include "support/scratch_directory.h"

namespace {

// One entry of every kind, with values at the edges of their ranges.
replay_journal every_kind() {
  replay_journal j;
  j.header.game_version = "1.2";
  j.header.seed = 0xFEDCBA9876543210ull;
  j.header.year = 1999;
  j.header.month = 12;
  j.header.day = 31;
  j.header.start_seconds = 86399.5;
  j.header.mouse_installed = false;
  j.header.settings = {{"computer", "2"}, {"level", "sharp"}};
  j.events.push_back(journal_entry(journal_kind::seed, 0));
  j.events.back().number = UINT64_MAX;
  j.events.push_back(journal_entry(journal_kind::clock, 0));
  j.events.back().number = 0x40F517F000000000ull;
  // The name and the disk name differ in case here and agree in the folder entry below, so a
  // decoder that mixed up the two would fail the comparison.
  journal_event cfg = journal_entry(journal_kind::file_seen, 1, file_regular | file_read_only);
  cfg.local = true;
  cfg.text = "Cannonix.CFG";
  cfg.disk_name = "CANNONIX.CFG";
  cfg.bytes = "12\r\n-1\r\n50\r\n";
  j.events.push_back(cfg);
  journal_event folder = journal_entry(journal_kind::file_seen, 1, file_other);
  folder.text = folder.disk_name = "Cannonix.Dat";
  j.events.push_back(folder);
  j.events.push_back(journal_entry(journal_kind::key, 2, 0, 72));
  j.events.push_back(journal_entry(journal_kind::key, 2, 255, 255));
  j.events.push_back(journal_entry(journal_kind::pointer, 9, 639, 479));
  j.events.push_back(journal_entry(journal_kind::buttons, 9, 7));
  j.events.push_back(journal_entry(journal_kind::shift, 1000000, 0x20));
  j.events.push_back(journal_entry(journal_kind::date, 1000000));
  j.events.back().text = "12-31-1999";
  j.events.push_back(journal_entry(journal_kind::time, 1000000));
  j.events.back().text = "23:59:59";
  // The two lock entries differ in shape: the one with 1 carries the file's name, the one with 0
  // carries the reason in disk_name.
  j.events.push_back(journal_entry(journal_kind::lock, 1000001, 1));
  j.events.back().text = "Cannonix.Dat";
  j.events.push_back(journal_entry(journal_kind::lock, 1000001, 0));
  j.events.back().disk_name = "in use by another copy of the program";
  journal_event read = journal_entry(journal_kind::whole_read, 1000002, whole_read_new);
  read.text = "Cannonix.Dat";
  // The explicit length 3 is needed because the literal starts with a zero byte; without it the
  // string would end there and add nothing. The entry thus carries 720 blanks and then the bytes
  // 0, 1 and 255.
  read.bytes = std::string(18 * 40, ' ') + std::string("\0\x01\xff", 3);
  j.events.push_back(read);
  j.events.push_back(journal_entry(journal_kind::whole_read, 1000002, whole_read_same));
  j.events.push_back(journal_entry(journal_kind::whole_read, 1000002, whole_read_failed));
  j.events.back().disk_name = "Input/output error";
  // The times never fall from one entry to the next, and this last one jumps from 1000002 to the
  // largest 64-bit value, so the widest gap is covered too.
  journal_event digest = journal_entry(journal_kind::digest, UINT64_MAX, 65535, 0);
  digest.number = 0x0123456789ABCDEFull;
  digest.draws = 1ull << 40;
  j.events.push_back(digest);
  return j;
}

TEST(replay_format, every_kind_of_entry_comes_back_as_written) {
  const replay_journal written = every_kind();
  replay_journal read;
  std::string message;
  ASSERT_TRUE(decode_replay(encode_replay(written), read, message)) << message;
  EXPECT_EQ(read, written);
  // An empty journal (a run that ended before it took anything) too.
  ASSERT_TRUE(decode_replay(encode_replay(replay_journal{}), read, message)) << message;
  // The journal still holds all the entries of the first decode, so this also shows that decoding
  // replaces what was there instead of adding to it.
  EXPECT_EQ(read, replay_journal{});
}

// Cut anywhere, the file is refused with a message, and never read past its end.
TEST(replay_format, a_cut_file_is_refused_at_every_length) {
  const std::string bytes = encode_replay(every_kind());
  replay_journal read;
  for (std::size_t length = 0; length < bytes.size(); ++length) {
    std::string message;
    ASSERT_FALSE(decode_replay(bytes.substr(0, length), read, message)) << length;
    // Two messages are accepted because a very short piece, such as the empty one, cannot even be
    // recognised as a replay.
    const bool named = message.find("truncated") != std::string::npos || message == "not a Cannonix replay";
    EXPECT_TRUE(named) << length << ": " << message;
  }
}

// Any one byte changed is caught (the checksum, or the header's own checks).
TEST(replay_format, a_changed_byte_is_refused_anywhere) {
  const std::string bytes = encode_replay(every_kind());
  replay_journal read;
  for (std::size_t at = 0; at < bytes.size(); ++at) {
    std::string damaged = bytes;
    // Flipping one bit guarantees that the byte differs from the original whatever its value was.
    damaged[at] = static_cast<char>(damaged[at] ^ 0x10);
    std::string message;
    EXPECT_FALSE(decode_replay(damaged, read, message)) << at;
    EXPECT_FALSE(message.empty());
  }
}

// A writer that keeps the checksum right can still lie: every field is checked.
std::string resealed(std::string bytes) {
  // The length at 10..13 and the CRC-32 over everything before the last four bytes.
  const std::size_t length = bytes.size() + 4;
  // Expects a body without its checksum and at least 14 bytes long. The length counts the four
  // bytes still to come and is stored lowest byte first: a body of 300 bytes gives 304, or 0x130,
  // stored as 0x30, 0x01, 0, 0. It must be in place before the loop below, since the checksum
  // covers it.
  for (int i = 0; i < 4; ++i) bytes[10 + i] = static_cast<char>(length >> (8 * i) & 0xFF);
  std::uint32_t c = 0xFFFFFFFFu;
  for (unsigned char b : bytes) {
    c ^= b;
    for (int k = 0; k < 8; ++k) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
  }
  c ^= 0xFFFFFFFFu;
  for (int i = 0; i < 4; ++i) bytes += static_cast<char>(c >> (8 * i) & 0xFF);
  return bytes;
}

std::string body_without_seal(const replay_journal& j) {
  // The length field still counts the removed bytes, and goes wrong once the body grows or
  // shrinks; resealed() sets it anew.
  const std::string bytes = encode_replay(j);
  return bytes.substr(0, bytes.size() - 4);
}

TEST(replay_format, the_header_and_hostile_contents_get_their_messages) {
  const std::string good = encode_replay(every_kind());
  std::string newer = good;
  // The checksum is left wrong on purpose here and in the next case: the expected messages show
  // that version and length are judged before it.
  newer[8] = 2;
  std::string oversized = good;
  oversized[13] = 0x7F;
  std::string longer = good + "x";
  // One entry of an unknown kind at the end, with the entry count raised to match.
  replay_journal one_key;
  // The values 1, 'a' and 30 are small enough for one byte each, which puts the kind fourth from
  // the end, where the next lines overwrite it.
  one_key.events.push_back(journal_entry(journal_kind::key, 1, 'a', 30));
  std::string unknown_kind = body_without_seal(one_key);
  unknown_kind[unknown_kind.size() - 4] = 0x3F;
  // A carried file that claims more bytes than any file may have.
  replay_journal file;
  file.events.push_back(journal_entry(journal_kind::file_seen, 1, file_regular));
  std::string huge_file = body_without_seal(file);
  huge_file.resize(huge_file.size() - 2);  // its sizes (0, 0)
  // Sizes are stored seven bits to a byte, with the high bit meaning that more follow. Four full
  // bytes and 0x0f give 28 + 4 bits, so the claimed size is 4294967295; the zero after it is the
  // second size.
  huge_file += std::string("\xff\xff\xff\xff\x0f", 5) + '\0';
  // An entry count far beyond the bytes there are.
  std::string many_entries = body_without_seal(replay_journal{});
  // An empty journal ends in its entry count, a single zero byte. Turned into 0xff and followed by
  // three more bytes, it reads as 28 set bits, or 268435455 entries.
  many_entries.back() = '\xff';
  many_entries += std::string("\xff\xff\x7f", 3);

  const struct {
    const char* name;
    std::string bytes;
    const char* message;
  } cases[] = {
      {"empty", "", "not a Cannonix replay"},
      {"text", "hello, this is not a replay at all", "not a Cannonix replay"},
      {"newer format", newer, "made by a newer Cannonix: replay format 2, this one reads up to 1"},
      {"oversized", oversized, "more than a replay may have"},
      {"bytes after the end", longer, "corrupt: "},
      {"unknown kind", resealed(unknown_kind), "unknown kind 63"},
      {"huge carried file", resealed(huge_file), "a file's size is out of range"},
      {"too many entries", resealed(many_entries), "the number of entries is out of range"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    replay_journal read;
    std::string message;
    EXPECT_FALSE(decode_replay(c.bytes, read, message));
    EXPECT_NE(message.find(c.message), std::string::npos) << message;
    // A refusal must leave no half-read entries or header behind.
    EXPECT_EQ(read, replay_journal{});
  }
}

TEST(replay_format, files_on_disk_are_read_within_bounds) {
  scratch_directory directory;
  std::string message;
  ASSERT_TRUE(write_replay_file("set.cxr", every_kind(), message)) << message;
  replay_journal read;
  ASSERT_TRUE(read_replay_file("set.cxr", read, message)) << message;
  EXPECT_EQ(read, every_kind());

  // One byte over the limit, and not a replay in content either, so the expected message shows
  // that the size is judged first.
  write_bytes("big.cxr", std::string(largest_replay + 1, 'x'));
  std::filesystem::create_directory("folder.cxr");
  const struct {
    const char* path;
    const char* message;
  } cases[] = {
      {"missing.cxr", "missing.cxr: cannot be read: No such file or directory"},
      {"folder.cxr", "folder.cxr: not a regular file"},
      {"big.cxr", "big.cxr: too large for a replay (more than 32 MiB)"},
  };
  for (const auto& c : cases) {
    EXPECT_FALSE(read_replay_file(c.path, read, message));
    EXPECT_EQ(message, c.message);
  }
}

TEST(byte_packing, unpacks_to_what_it_packed) {
  std::mt19937 random(7);
  std::string noise(5000, '\0');
  // Random bytes hardly repeat, so the packer finds little to copy; the fixed seed gives the same
  // bytes on every run.
  for (char& c : noise) c = static_cast<char>(random());
  std::string records;
  for (int i = 0; i < 300; ++i) records += "Player " + std::to_string(i % 17) + "  \x05\x00\x02\x00\x30\x00\x41\x00";
  const std::string cases[] = {"", "a", "abc", std::string(100000, 'x'), "abcabcabcabcabcabcab", noise, records};
  for (const std::string& bytes : cases) {
    const std::string packed = pack_bytes(bytes);
    std::string back;
    // The unpacker is told the size to expect, so the caller has to keep it beside the packed
    // bytes.
    ASSERT_TRUE(unpack_bytes(packed, bytes.size(), back)) << bytes.size();
    EXPECT_EQ(back, bytes);
  }
  // The player numbers come round every 17 records, so nearly all of the text can be copied from
  // earlier records.
  EXPECT_LT(pack_bytes(records).size(), records.size() / 4);
  EXPECT_LT(pack_bytes(std::string(100000, 'x')).size(), 2000u);
}

std::string raw(std::initializer_list<int> bytes) {
  std::string s;
  // Taking ints lets a case list zero bytes and values above 127 directly, which a string literal
  // would make awkward.
  for (int b : bytes) s += static_cast<char>(b);
  return s;
}

TEST(byte_packing, refuses_what_does_not_make_exactly_the_size) {
  const std::string packed = pack_bytes("abcabcabcabc");
  // Filled beforehand, so that the first refusal has to empty it; the later ones must also drop
  // whatever they had unpacked before failing.
  std::string back = "stale";
  const struct {
    std::string packed;
    std::size_t size;
  } cases[] = {
      {packed, 11},                                         // more than told
      {packed, 13},                                         // fewer
      {packed.substr(0, 2), 12},                            // cut in a literal run
      {raw({0x80, 0x01}), 3},                               // a copy before anything was made
      {raw({0x00, 'a', 0x80}), 4},                          // a copy without its distance
      {raw({0x00, 'a', 0x80, 0x00}), 4},                    // distance 0
      {raw({0x00, 'a', 0x80, 0xFF, 0xFF, 0xFF, 0xFF}), 4},  // a distance that never ends
  };
  // In the handmade cases 0x00 starts a run of one literal byte and 0x80 a copy of three. The
  // sizes fit that, 1 + 3 = 4 or 3 for the copy alone, so the refusal comes from the bad distance
  // and not from a wrong total.
  for (const auto& c : cases) {
    EXPECT_FALSE(unpack_bytes(c.packed, c.size, back));
    EXPECT_TRUE(back.empty());
  }
}

}  // namespace
