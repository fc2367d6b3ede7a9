// The payloads of a live set: what one machine sends reads back the same on
// the other, a batch too large for one payload is split within the bound,
// and whatever does not read is refused with a reason.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/journal_wire.h"
#include "support/journal_entries.h"

namespace {

// The events mix several kinds and have number, draws, text and bytes filled in by hand, so a
// field lost on the way shows up in the equality check. The file_seen event must stay last,
// because a later test swaps its content through events.back().
live_batch a_batch() {
  live_batch batch;
  batch.events = {journal_entry(journal_kind::key, 3, 'a', 30),
                  journal_entry(journal_kind::key, 5, 'a', 30),
                  journal_entry(journal_kind::pointer, 5, 300, 60),
                  journal_entry(journal_kind::buttons, 7, 1),
                  journal_entry(journal_kind::clock, 8),
                  journal_entry(journal_kind::digest, 9, 1, 2)};
  batch.events[4].number = bits_of(43200.25);
  // All eight bytes differ, so one dropped or put in the wrong order changes the value read back.
  batch.events[5].number = 0x0123456789abcdefull;
  batch.events[5].draws = 2846;
  journal_event settings = journal_entry(journal_kind::file_seen, 9, file_regular);
  settings.text = "Cannonix.CFG";
  settings.disk_name = "Cannonix.CFG";
  settings.bytes = "VGA\r\nSOUND\r\n50\r\n";
  batch.events.push_back(settings);
  batch.through = 11;
  batch.elapsed = 12.5;
  return batch;
}

TEST(journal_wire, what_one_machine_sends_reads_back_the_same) {
  const live_batch batch = a_batch();
  const std::vector<std::string> payloads = encode_live_entries(batch);
  // The assertion stops the test before payloads[0] is touched if the batch was refused or split.
  ASSERT_EQ(payloads.size(), 1u);
  live_payload read;
  std::string problem;
  ASSERT_TRUE(decode_live_payload(payloads[0], read, problem)) << problem;
  EXPECT_EQ(read.kind, live_payload_kind::entries);
  EXPECT_EQ(read.batch, batch);

  journal_header header;
  header.game_version = "1.2";
  header.seed = 3;
  header.start_seconds = 43200;
  header.settings = {{"computer", "2"}, {"level", "sharp"}};
  ASSERT_TRUE(decode_live_payload(encode_live_start(header), read, problem)) << problem;
  EXPECT_EQ(read.kind, live_payload_kind::start);
  EXPECT_EQ(read.header, header);

  ASSERT_TRUE(decode_live_payload(encode_live_end("the program ended"), read, problem)) << problem;
  EXPECT_EQ(read.kind, live_payload_kind::end);
  EXPECT_EQ(read.reason, "the program ended");
}

TEST(journal_wire, a_large_batch_goes_in_payloads_within_the_bound) {
  live_batch batch;
  // The second argument runs over the odd numbers from 1 to 5999 and the letters cycle through the
  // alphabet, so an event lost, repeated or moved at a payload boundary makes the joined batch
  // differ.
  for (std::uint64_t i = 0; i < 3000; ++i)
    batch.events.push_back(journal_entry(journal_kind::key, 2 * i + 1, 'a' + i % 26, 30));
  batch.through = 6001;
  batch.elapsed = 99;
  const std::vector<std::string> payloads = encode_live_entries(batch);
  ASSERT_GT(payloads.size(), 1u);
  live_batch joined;
  for (std::size_t i = 0; i < payloads.size(); ++i) {
    EXPECT_LE(payloads[i].size(), largest_live_payload);
    live_payload read;
    std::string problem;
    ASSERT_TRUE(decode_live_payload(payloads[i], read, problem)) << problem;
    // Only the last says how far the input is final.
    EXPECT_EQ(read.batch.through, i + 1 == payloads.size() ? 6001u : 0u);
    joined.events.insert(joined.events.end(), read.batch.events.begin(), read.batch.events.end());
    // These two are overwritten on each pass, so what remains comes from the last payload, which
    // must therefore carry 6001 and 99 for the final comparison to hold.
    joined.through = read.batch.through;
    joined.elapsed = read.batch.elapsed;
  }
  EXPECT_EQ(joined, batch);
}

TEST(journal_wire, what_no_machine_may_send_is_not_sent) {
  live_batch local;
  local.events = {journal_entry(journal_kind::key, 1, 'y', 21)};
  local.events[0].local = true;
  live_batch lock;
  lock.events = {journal_entry(journal_kind::lock, 1, 1)};
  // Refusal shows as an empty list of payloads: one event that may not travel is enough to hold
  // back the batch.
  for (const live_batch& batch : {local, lock}) EXPECT_TRUE(encode_live_entries(batch).empty());
  // A shared file is packed: 8000 blanks fit in a payload, 8000 bytes that do not pack do not.
  live_batch shared = a_batch();
  shared.events.back().bytes = std::string(8000, ' ');
  EXPECT_EQ(encode_live_entries(shared).size(), 1u);
  std::uint32_t random = 1;
  std::string noise;
  for (int i = 0; i < 8000; ++i) {
    // The seed is fixed and unsigned arithmetic wraps at 32 bits, so each run builds the same
    // noise. The top byte is taken because the low bits of such a generator repeat after short
    // periods.
    random = random * 1664525u + 1013904223u;
    noise += static_cast<char>(random >> 24);
  }
  shared.events.back().bytes = noise;
  EXPECT_TRUE(encode_live_entries(shared).empty());
}

TEST(journal_wire, what_does_not_read_is_refused) {
  const std::string good = encode_live_entries(a_batch())[0];
  live_payload read;
  std::string problem;
  // Every payload cut short.
  for (std::size_t size = 0; size < good.size(); ++size) {
    EXPECT_FALSE(decode_live_payload(good.substr(0, size), read, problem)) << size;
    EXPECT_FALSE(problem.empty());
  }
  // Each row pairs bytes with a piece of the reason expected, searched for anywhere in the
  // message. The first row swaps only the leading two bytes of a good payload, the third adds one
  // byte to it, and the fourth is one byte over the bound. The explicit lengths keep zero bytes
  // from ending a string early.
  const struct {
    std::string bytes;
    const char* problem;
  } refused[] = {
      {std::string("\x02\x02", 2) + good.substr(2), "payload format 2, this one reads 1"},
      {std::string("\x01\x09", 2), "an unknown kind of payload"},
      {good + "x", "bytes after its end"},
      {std::string(largest_live_payload + 1, '\x01'), "larger than a payload may be"},
      {std::string("\x01\x02\x01\x8b\x01", 5) + std::string(4, '\0'), "an entry no machine sends"},
  };
  for (const auto& r : refused) {
    EXPECT_FALSE(decode_live_payload(r.bytes, read, problem));
    EXPECT_NE(problem.find(r.problem), std::string::npos) << problem;
  }
}

}  // namespace
