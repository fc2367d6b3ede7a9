/*
 * Packs one machine's share of a live set into byte strings and reads them back. Each payload
 * opens with a version byte and a kind byte, which the decoder checks before it picks how to read
 * the rest. A batch of entries is cut into several payloads when it is too long for one. Slots and
 * keys are written relative to the entry before, and that state starts again in each payload, so
 * the decoder can read one without the others.
 */
#include "platform/journal_wire.h"

#include "platform/journal_format.h"

namespace {

constexpr std::size_t longest_reason = 256;
// The count, the final slot and the clock at the end of an entries payload.
constexpr std::size_t entries_trailer = 10 + 10 + 8;

std::string opening(live_payload_kind kind) {
  std::string out;
  out += static_cast<char>(live_payload_version);
  out += static_cast<char>(kind);
  return out;
}

// Low byte first, whatever the machine's own order: 0x0102 goes out as 02 01 and six zero bytes.
// The decoder puts the clock together the same way.
void put_fixed(std::string& out, std::uint64_t v) {
  for (int i = 0; i < 8; ++i) out += static_cast<char>(v >> (8 * i) & 0xFF);
}

// An entry another machine may send: an input, a reading, a shared file or a digest, never local.
bool sendable(const journal_event& e) {
  if (e.local) return false;
  return e.kind != journal_kind::whole_read && e.kind != journal_kind::lock;
}

// Writes the entries [from, to). `last` is null for a payload that others follow; it then ends
// with the number 0 and carries neither the final slot nor the clock.
std::string entries_payload(const std::vector<journal_event>& events, std::size_t from, std::size_t to,
                            const live_batch* last) {
  std::string body;
  std::uint64_t slot = 0;
  const journal_event* previous_key = nullptr;
  for (std::size_t i = from; i < to; ++i) {
    append_journal_event(body, events[i], slot, previous_key);
    // Slots 100 and 103 are passed with the bases 0 and 100. The decoder has to step its own base
    // in the same way, or later slots come out shifted.
    slot = events[i].slot;
    if (events[i].kind == journal_kind::key) previous_key = &events[i];
  }
  std::string out = opening(live_payload_kind::entries);
  append_journal_number(out, to - from);
  out += body;
  append_journal_number(out, last != nullptr ? 1 : 0);
  if (last != nullptr) {
    append_journal_number(out, last->through);
    put_fixed(out, bits_of(last->elapsed));
  }
  return out;
}

}  // namespace

std::string encode_live_start(const journal_header& header) {
  std::string out = opening(live_payload_kind::start);
  append_journal_header(out, header);
  return out;
}

std::string encode_live_end(const std::string& reason) {
  std::string out = opening(live_payload_kind::end);
  // Cut to the length the decoder accepts, since it refuses a longer reason outright.
  const std::string kept = reason.substr(0, longest_reason);
  append_journal_number(out, kept.size());
  return out + kept;
}

std::vector<std::string> encode_live_entries(const live_batch& batch) {
  std::vector<std::string> payloads;
  const auto& events = batch.events;
  std::size_t from = 0;
  std::size_t size = 2 + entries_trailer;
  for (std::size_t i = 0; i < events.size(); ++i) {
    // One entry that may not be sent gives up the whole batch, including payloads already built,
    // so the caller gets a complete batch or nothing.
    if (!sendable(events[i])) return {};
    // Each entry is measured alone, as it would be at a payload's start
    // (slot from 0, no key before it): never smaller than within one.
    std::string alone;
    append_journal_event(alone, events[i], 0, nullptr);
    if (2 + entries_trailer + alone.size() > largest_live_payload) return {};
    // Of the 4096 bytes, 2 + 28 are set aside, leaving 4066 for entries. Entry i opens the next
    // payload. The check above lets a first entry through only if it fits alone, so no empty
    // payload is cut here.
    if (size + alone.size() > largest_live_payload) {
      payloads.push_back(entries_payload(events, from, i, nullptr));
      from = i;
      size = 2 + entries_trailer;
    }
    size += alone.size();
  }
  // Runs for an empty batch too, so the final slot and the clock still go out, with a count of 0.
  payloads.push_back(entries_payload(events, from, events.size(), &batch));
  return payloads;
}

// On false, `payload` may already hold its kind and some entries, so the caller must not use it.
bool decode_live_payload(const std::string& bytes, live_payload& payload, std::string& problem) {
  payload = live_payload{};
  problem.clear();
  if (bytes.size() > largest_live_payload) {
    problem = "larger than a payload may be";
    return false;
  }
  if (bytes.size() < 2) {
    problem = "too short";
    return false;
  }
  // The cast matters where char is signed: a byte of 200 would otherwise compare as -56.
  if (static_cast<std::uint8_t>(bytes[0]) != live_payload_version) {
    problem = "payload format " + std::to_string(static_cast<std::uint8_t>(bytes[0])) + ", this one reads " +
              std::to_string(live_payload_version);
    return false;
  }
  std::size_t at = 2;
  switch (static_cast<std::uint8_t>(bytes[1])) {
    case static_cast<std::uint8_t>(live_payload_kind::start):
      payload.kind = live_payload_kind::start;
      if (!read_journal_header(bytes, at, payload.header, problem)) return false;
      break;
    case static_cast<std::uint8_t>(live_payload_kind::end): {
      payload.kind = live_payload_kind::end;
      std::uint64_t size = 0;
      if (!read_journal_number(bytes, at, longest_reason, size, problem)) return false;
      // Without this check substr would quietly return a shorter reason and `at` would move past
      // the end.
      if (size > bytes.size() - at) {
        problem = "the reason runs past the end";
        return false;
      }
      payload.reason = bytes.substr(at, size);
      at += size;
      break;
    }
    case static_cast<std::uint8_t>(live_payload_kind::entries): {
      payload.kind = live_payload_kind::entries;
      std::uint64_t count = 0;
      // Every entry takes at least two bytes.
      if (!read_journal_number(bytes, at, bytes.size() / 2, count, problem)) return false;
      std::uint64_t slot = 0;
      // A copy, not a pointer into the vector, whose elements move when push_back makes it grow.
      journal_event previous_key;
      bool any_key = false;
      for (std::uint64_t i = 0; i < count; ++i) {
        journal_event e;
        if (!read_journal_event(bytes, at, e, slot, any_key ? &previous_key : nullptr, problem)) return false;
        if (!sendable(e)) {
          problem = "an entry no machine sends";
          return false;
        }
        slot = e.slot;
        if (e.kind == journal_kind::key) {
          previous_key = e;
          any_key = true;
        }
        payload.batch.events.push_back(std::move(e));
      }
      std::uint64_t last = 0;
      if (!read_journal_number(bytes, at, 1, last, problem)) return false;
      if (last == 1) {
        if (!read_journal_number(bytes, at, UINT64_MAX, payload.batch.through, problem)) return false;
        if (bytes.size() - at < 8) {
          problem = "the clock runs past the end";
          return false;
        }
        std::uint64_t bits = 0;
        for (int i = 0; i < 8; ++i)
          bits |= static_cast<std::uint64_t>(static_cast<std::uint8_t>(bytes[at + i])) << (8 * i);
        at += 8;
        payload.batch.elapsed = double_of(bits);
        // Phrased as a negated range so that a NaN, which fails both comparisons, is refused too.
        if (!(payload.batch.elapsed >= 0 && payload.batch.elapsed < 1e9)) {
          problem = "the clock is out of range";
          return false;
        }
      }
      break;
    }
    default: problem = "an unknown kind of payload"; return false;
  }
  if (at != bytes.size()) {
    problem = "bytes after its end";
    return false;
  }
  return true;
}
