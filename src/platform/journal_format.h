// The replay file: a journal (journal.h) as bytes, and back. The layout is
// described in docs/replay-format.md. Reading is bounded and checked: a
// file that is not a replay, cut short, damaged, too large or made by a
// newer format is refused with a message that says which.
#pragma once

#include <cstddef>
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
