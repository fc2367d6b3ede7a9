// Any bytes as a replay file: reading never crashes, hangs or takes memory
// beyond its bounds; what it accepts is written back to bytes that read the
// same; the packed bytes a replay carries unpack within their size or not at all.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/byte_packing.h"
#include "platform/journal_format.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  replay_journal journal;
  std::string message;
  if (decode_replay(bytes, journal, message)) {
    replay_journal again;
    check(decode_replay(encode_replay(journal), again, message));
    check(again == journal);
  } else {
    check(!message.empty());
  }
  // The same bytes as packed data, told some size.
  if (size >= 2) {
    const std::size_t told = data[0] | std::size_t{data[1]} << 8;
    std::string unpacked;
    if (unpack_bytes(bytes.substr(2), told, unpacked)) {
      check(unpacked.size() == told);
      std::string back;
      check(unpack_bytes(pack_bytes(unpacked), told, back) && back == unpacked);
    }
  }
  return 0;
}
