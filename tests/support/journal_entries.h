// A journal entry of a kind at a slot, for the tests that build journals by hand.
#pragma once

#include <cstdint>

#include "platform/journal.h"

inline journal_event journal_entry(journal_kind kind, std::uint64_t slot, int a = 0, int b = 0) {
  journal_event e;
  e.kind = kind;
  e.slot = slot;
  e.a = a;
  e.b = b;
  return e;
}
