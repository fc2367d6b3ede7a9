// The replay file: a journal (journal.h) as bytes, and back. The layout is
// described in docs/replay-format.md. Reading is bounded and checked: a
// file that is not a replay, cut short, damaged, too large or made by a
// newer format is refused with a message that says which.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/journal.h"

// 1: the first format. A newer program reads every older version.
inline constexpr int replay_format_version = 1;
// A replay file is refused beyond this size, and the files it carries
// beyond these (each, and all of them unpacked together).
inline constexpr std::size_t largest_replay = 32u << 20;
inline constexpr std::size_t largest_carried_file = 16u << 20;
inline constexpr std::size_t largest_carried_total = 64u << 20;

std::string encode_replay(const replay_journal& journal);
// False with the reason in `message` (without the file's name).
bool decode_replay(const std::string& bytes, replay_journal& journal, std::string& message);

// The whole file from the disk, through the same checks; the message then
// starts with the file's name.
bool read_replay_file(const std::string& path, replay_journal& journal, std::string& message);
bool write_replay_file(const std::string& path, const replay_journal& journal, std::string& message);

// What the journal's events take in the file, without the files' bytes it
// carries: the cost of the inputs, readings and digests.
std::size_t journal_input_bytes(const replay_journal& journal);

// The file's pieces, for the payloads of a live set (journal_wire.h): a
// header, an entry (its slot counted from previous_slot, a key compared with
// previous_key), a number. The readers start at `at` and move it past what
// they read; false with the problem (naming the byte) when it does not read.
void append_journal_header(std::string& out, const journal_header& header);
void append_journal_event(std::string& out, const journal_event& e, std::uint64_t previous_slot,
                          const journal_event* previous_key);
void append_journal_number(std::string& out, std::uint64_t value);
bool read_journal_header(const std::string& in, std::size_t& at, journal_header& header, std::string& problem);
bool read_journal_event(const std::string& in, std::size_t& at, journal_event& e, std::uint64_t previous_slot,
                        const journal_event* previous_key, std::string& problem);
bool read_journal_number(const std::string& in, std::size_t& at, std::uint64_t most, std::uint64_t& value,
                         std::string& problem);
