// The keyboard as the BIOS keeps it: a small data area from absolute address
// 1024 holding the shift/lock byte and a circular type-ahead buffer of
// 16 words, of which one is always left unused so that head == tail means
// empty. The game empties the buffer by poking the tail into the head, so
// the area is real bytes, not a queue object.
#include <array>
#include <cstdint>
#include <string>

#include "platform/devices.h"
#include "platform/devices_internal.h"
#include "platform/host.h"
#include "platform/journal_hooks.h"
#include "platform/machine.h"

namespace {

constexpr int area_start = 1024;
constexpr int area_size = 256;

// Offsets relative to the start of the area, as the head and tail words hold them.
constexpr int buffer_first = 0x1E;
constexpr int buffer_end = 0x3E;  // one past the last slot
constexpr int buffer_start_pointer = 0x80;
constexpr int buffer_end_pointer = 0x82;

using data_area = std::array<std::uint8_t, area_size>;

void put_word(data_area& area, int offset, int value) {
  area[offset] = static_cast<std::uint8_t>(value & 0xFF);
  area[offset + 1] = static_cast<std::uint8_t>(value >> 8 & 0xFF);
}

// Empty buffer, no shift or lock key, the buffer's bounds where the BIOS keeps them.
data_area area_at_power_on() {
  data_area area{};
  put_word(area, keyboard_head_address - area_start, buffer_first);
  put_word(area, keyboard_tail_address - area_start, buffer_first);
  put_word(area, buffer_start_pointer, buffer_first);
  put_word(area, buffer_end_pointer, buffer_end);
  return area;
}

data_area bios_area = area_at_power_on();
std::uint64_t head_writes = 0;  // by the program: how it empties the buffer

void store_byte(int address, int value) {
  if (address < area_start || address >= area_start + area_size) return;
  bios_area[address - area_start] = static_cast<std::uint8_t>(value & 0xFF);
}

int byte_at(int address) {
  if (address < area_start || address >= area_start + area_size) return 0;
  return bios_area[address - area_start];
}

// Word access by offset; whatever the program poked into head or tail, the
// reads and writes stay inside the area (outside it reads 0, writes are lost).
int word_at(int offset) {
  int low = byte_at(area_start + offset);
  int high = byte_at(area_start + offset + 1);
  return low | high << 8;
}

void set_word_at(int offset, int value) {
  store_byte(area_start + offset, value & 0xFF);
  store_byte(area_start + offset + 1, value >> 8 & 0xFF);
}

int head() { return word_at(keyboard_head_address - area_start); }
int tail() { return word_at(keyboard_tail_address - area_start); }

int next_slot(int offset) {
  offset += 2;
  return offset >= buffer_end ? buffer_first : offset;
}

// When nothing is buffered the host gets one chance to deliver input.
bool buffer_has_key() {
  if (head() == tail()) {
    break_delay_chain();
    host_input_needed();
    journal_host_answered();
  }
  return head() != tail();
}

// Each service the program calls is one look at its input, for the journal.
struct program_look {
  program_look() { journal_look_begins(); }
  ~program_look() { journal_look_ends(); }
  program_look(const program_look&) = delete;
  program_look& operator=(const program_look&) = delete;
};

}  // namespace

void keyboard_power_on() {
  bios_area = area_at_power_on();
  head_writes = 0;
}

int peek_byte(int address) {
  program_look look;
  return byte_at(address);
}

void poke_byte(int address, int value) {
  program_look look;
  if (address == keyboard_head_address) ++head_writes;
  store_byte(address, value);
}

std::uint64_t keyboard_flush_count() { return head_writes; }

bool keyboard_push(int character, int scan_code) {
  if (!journal_takes_key(character, scan_code)) return false;
  return keyboard_store(character, scan_code);
}

bool keyboard_store(int character, int scan_code) {
  int at = tail();
  int after = next_slot(at);
  if (after == head()) return false;
  set_word_at(at, (character & 0xFF) | (scan_code & 0xFF) << 8);
  set_word_at(keyboard_tail_address - area_start, after);
  return true;
}

int keyboard_shift_state() { return byte_at(keyboard_shift_address); }

void keyboard_set_shift_state(int value) {
  if (journal_takes_shift(value & 0xFF)) keyboard_store_shift(value);
}

void keyboard_store_shift(int value) { store_byte(keyboard_shift_address, value); }

bool key_waiting() {
  program_look look;
  return buffer_has_key();
}

bool key_offered() {
  program_look look;
  if (head() == tail()) {
    host_input_offered();
    journal_host_answered();
  }
  return head() != tail();
}

std::string read_key() {
  program_look look;
  if (!buffer_has_key()) return std::string();
  int at = head();
  int word = word_at(at);
  set_word_at(keyboard_head_address - area_start, next_slot(at));
  char character = static_cast<char>(word & 0xFF);
  char scan_code = static_cast<char>(word >> 8 & 0xFF);
  if (character == 0) return std::string{'\0', scan_code};
  return std::string(1, character);
}
