/*
 * Packs messages into signed bytes and decides which received bytes to accept. seal writes a
 * ten-byte header, the payload and a signature. envelope_reader::read checks the layout through
 * unpack, then the sender, the signature and the sequence number, and stops at the first failure
 * with one counter raised. A role's key must be given through trust before read accepts anything
 * from it.
 */
#include "hosts/online/online_envelope.h"

namespace online {
namespace {

constexpr std::string_view signing_context = "cannonix/1 envelope";

// The match id is signed but not carried in the envelope, so bytes signed for one match fail under
// another's id. The zero bytes keep context, id and body apart.
bytes signed_part(byte_view body, std::string_view match_id) {
  bytes out(signing_context.begin(), signing_context.end());
  out.push_back(0);
  out.insert(out.end(), match_id.begin(), match_id.end());
  out.push_back(0);
  out.insert(out.end(), body.begin(), body.end());
  return out;
}

bool known_kind(std::uint8_t value) { return value >= 1 && value <= last_kind; }
bool known_role(std::uint8_t value) { return value == 1 || value == 2; }

}  // namespace

bytes seal(const envelope& message, std::string_view match_id, const key_pair& keys) {
  // An oversized payload gives an empty result, which callers must tell from a sealed message.
  if (message.payload.size() > max_payload) return {};
  bytes out;
  out.reserve(min_message + message.payload.size());
  out.push_back(message.version);
  out.push_back(static_cast<std::uint8_t>(message.kind));
  out.push_back(static_cast<std::uint8_t>(message.sender));
  out.push_back(0);
  // Highest byte first: sequence 258 becomes 0, 0, 1, 2, and below a payload length of 300 becomes
  // 1, 44.
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(message.sequence >> shift));
  out.push_back(static_cast<std::uint8_t>(message.payload.size() >> 8));
  out.push_back(static_cast<std::uint8_t>(message.payload.size()));
  out.insert(out.end(), message.payload.begin(), message.payload.end());
  auto signature = sign(keys, signed_part(out, match_id));
  out.insert(out.end(), signature.begin(), signature.end());
  return out;
}

// Checks the layout alone; the signature is left to signed_by. Kind and role bytes are tested
// before the casts, so the enums hold known values.
std::optional<envelope> unpack(byte_view message, read_problem* problem) {
  read_problem found = read_problem::none;
  envelope out;
  if (message.size() > max_message) {
    found = read_problem::oversized;
  } else if (message.empty()) {
    found = read_problem::malformed;
  } else if (message[0] != protocol_version) {
    // Checked first: another version may have another layout.
    found = read_problem::version;
  } else if (message.size() < min_message) {
    found = read_problem::malformed;
  } else {
    std::size_t length = (std::size_t{message[8]} << 8) | message[9];
    if (length > max_payload) {
      found = read_problem::oversized;
    } else if (message.size() != min_message + length || message[3] != 0 || !known_kind(message[1]) ||
               !known_role(message[2])) {
      found = read_problem::malformed;
    } else {
      out.version = message[0];
      out.kind = static_cast<kind>(message[1]);
      out.sender = static_cast<role>(message[2]);
      out.sequence = (std::uint32_t{message[4]} << 24) | (std::uint32_t{message[5]} << 16) |
                     (std::uint32_t{message[6]} << 8) | message[7];
      out.payload.assign(message.begin() + header_size, message.begin() + header_size + length);
    }
  }
  if (problem) *problem = found;
  if (found != read_problem::none) return std::nullopt;
  return out;
}

bool signed_by(byte_view message, std::string_view match_id, const public_key& key) {
  // Guards the subtraction below, which would wrap for a message shorter than a signature.
  if (message.size() < min_message) return false;
  byte_view body = message.first(message.size() - signature_size);
  return signature_is_valid(key, signed_part(body, match_id), message.last(signature_size));
}

void envelope_reader::trust(role sender, const public_key& key) {
  // Trusting a role again replaces its key but leaves its sequence counts where they were.
  senders_[index(sender)].trusted = true;
  senders_[index(sender)].key = key;
}

std::optional<envelope> envelope_reader::read(byte_view message) {
  read_problem problem = read_problem::none;
  auto unpacked = unpack(message, &problem);
  switch (problem) {
    case read_problem::none: break;
    case read_problem::oversized: ++counts_.oversized; return std::nullopt;
    case read_problem::malformed: ++counts_.malformed; return std::nullopt;
    case read_problem::version: ++counts_.version; return std::nullopt;
  }
  sender_state& from = senders_[index(unpacked->sender)];
  // Handshake kinds are turned away here even from a trusted role, and counted under sender.
  const bool handshake =
      unpacked->kind == kind::hello || unpacked->kind == kind::join || unpacked->kind == kind::welcome;
  if (!from.trusted || handshake) {
    ++counts_.sender;
    return std::nullopt;
  }
  // Comes before the sequence tests, so a message with a bad signature cannot move the counts.
  if (!signed_by(message, match_id_, from.key)) {
    ++counts_.signature;
    return std::nullopt;
  }
  // Data must arrive without gaps. With next_data at 5, a 4 is replayed, a 6 is out of order and
  // leaves 5 still expected, and a 5 is accepted.
  if (unpacked->kind == kind::data) {
    if (unpacked->sequence < from.next_data) {
      ++counts_.replayed;
      return std::nullopt;
    }
    if (unpacked->sequence > from.next_data) {
      ++counts_.out_of_order;
      return std::nullopt;
    }
    ++from.next_data;
  } else {
    // Other kinds may skip numbers but must rise: after 3, a 7 is accepted and a later 5 is
    // replayed. Gone messages have their own count, so they do not use up the numbers of the rest.
    std::uint32_t& last = unpacked->kind == kind::gone ? from.last_gone : from.last_control;
    if (unpacked->sequence <= last) {
      ++counts_.replayed;
      return std::nullopt;
    }
    last = unpacked->sequence;
  }
  ++counts_.accepted;
  return unpacked;
}

}  // namespace online
