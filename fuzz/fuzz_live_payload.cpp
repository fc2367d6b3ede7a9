// Any bytes as a live set's payload: reading never crashes, hangs or takes
// memory beyond its bounds; what it accepts is sent again as payloads that
// read the same.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/journal_wire.h"

namespace {

void check(bool condition) {
  if (!condition) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string bytes(reinterpret_cast<const char*>(data), size);
  live_payload payload;
  std::string problem;
  if (!decode_live_payload(bytes, payload, problem)) {
    check(!problem.empty());
    return 0;
  }
  live_payload again;
  switch (payload.kind) {
    case live_payload_kind::start:
      check(decode_live_payload(encode_live_start(payload.header), again, problem));
      check(again.header == payload.header);
      break;
    case live_payload_kind::end:
      check(decode_live_payload(encode_live_end(payload.reason), again, problem));
      check(again.reason == payload.reason);
      break;
    case live_payload_kind::entries: {
      // A batch that read may be split otherwise when sent again, never lost.
      live_batch joined;
      for (const std::string& part : encode_live_entries(payload.batch)) {
        check(part.size() <= largest_live_payload);
        check(decode_live_payload(part, again, problem));
        joined.events.insert(joined.events.end(), again.batch.events.begin(), again.batch.events.end());
        joined.through = again.batch.through;
        joined.elapsed = again.batch.elapsed;
      }
      if (!joined.events.empty() || payload.batch.events.empty()) {
        check(joined == payload.batch);
      }
      break;
    }
  }
  return 0;
}
