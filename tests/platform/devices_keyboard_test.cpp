/*
 * Checks a keyboard buffer kept in byte-addressable memory, as the BIOS lays it out. keyboard_push
 * stores a character and a scan code at the tail, read_key takes them from the head, and equal
 * head and tail mean empty. Tests also change these bytes directly, as a program poking memory
 * would, and script keys that the host delivers once the buffer runs empty.
 */
#include <gtest/gtest.h>

#include <string>

#include "hosts/headless/headless.h"
#include "platform/devices.h"
#include "platform/host.h"
#include "platform/machine.h"

namespace {

class keyboard_area : public testing::Test {
 protected:
  void SetUp() override {
    headless_reset();
  }
};

// Low byte first: the shift binds tighter than the |, so bytes 1E 00 give 0x001E.
int word_at(int address) { return peek_byte(address) | peek_byte(address + 1) << 8; }

// Copying the low byte is enough, since the offsets run from 0x1E to 0x3C and both high bytes are
// zero.
void flush_as_the_game_does() { poke_byte(keyboard_head_address, peek_byte(keyboard_tail_address)); }

TEST_F(keyboard_area, keys_come_back_in_order_and_extended_keys_as_zero_plus_scan_code) {
  ASSERT_TRUE(keyboard_push('A', 30));
  ASSERT_TRUE(keyboard_push(0, 72));  // Up
  ASSERT_TRUE(keyboard_push(13, 28));
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), "A");
  EXPECT_EQ(read_key(), std::string("\0\x48", 2));
  EXPECT_EQ(read_key(), "\r");
}

TEST_F(keyboard_area, words_sit_where_the_bios_keeps_them) {
  EXPECT_EQ(word_at(keyboard_head_address), 0x1E);
  EXPECT_EQ(word_at(keyboard_tail_address), 0x1E);
  keyboard_push('a', 30);
  EXPECT_EQ(word_at(keyboard_tail_address), 0x20);
  EXPECT_EQ(peek_byte(1024 + 0x1E), 'a');
  EXPECT_EQ(peek_byte(1024 + 0x1F), 30);
  EXPECT_EQ(word_at(keyboard_head_address), 0x1E);
  read_key();
  EXPECT_EQ(word_at(keyboard_head_address), 0x20);
}

TEST_F(keyboard_area, fifteen_keys_fit_and_the_sixteenth_is_lost) {
  for (int i = 0; i < 15; ++i) EXPECT_TRUE(keyboard_push('a' + i, 30)) << i;
  // There are sixteen slots, but one has to stay free: a sixteenth key would bring the tail round
  // to the head, which means empty.
  EXPECT_FALSE(keyboard_push('z', 44));
  // Freeing one slot lets one more in; the order survives the wrap-around.
  EXPECT_EQ(read_key(), "a");
  EXPECT_TRUE(keyboard_push('z', 44));
  EXPECT_FALSE(keyboard_push('y', 21));
  std::string rest;
  while (word_at(keyboard_head_address) != word_at(keyboard_tail_address)) rest += read_key();
  EXPECT_EQ(rest, "bcdefghijklmnoz");
}

TEST_F(keyboard_area, copying_the_tail_into_the_head_empties_the_buffer_until_the_next_key) {
  keyboard_push('x', 45);
  keyboard_push('y', 21);
  read_key();
  keyboard_push('w', 17);
  flush_as_the_game_does();
  headless_add_script_line("wait 0");
  EXPECT_FALSE(key_waiting());
  headless_add_script_line("key q");
  EXPECT_TRUE(key_waiting());
  EXPECT_EQ(read_key(), "q");
}

TEST_F(keyboard_area, read_key_on_an_empty_buffer_answers_empty_without_waiting) {
  headless_add_script_line("wait 0");
  EXPECT_EQ(read_key(), "");
  EXPECT_EQ(host_now(), 0.0);
}

TEST_F(keyboard_area, the_host_is_asked_for_input_only_when_the_buffer_is_empty) {
  keyboard_push('k', 37);
  headless_add_script_line("key j");
  EXPECT_EQ(read_key(), "k");
  EXPECT_EQ(read_key(), "j");
}

TEST_F(keyboard_area, shift_byte_is_shared_between_host_and_program) {
  keyboard_set_shift_state(0x80 | 0x20 | 0x02);
  EXPECT_EQ(peek_byte(keyboard_shift_address), 0xA2);
  poke_byte(keyboard_shift_address, 0);
  EXPECT_EQ(keyboard_shift_state(), 0);
}

TEST_F(keyboard_area, addresses_outside_the_area_read_zero_and_ignore_writes) {
  // 1023 and 1280 lie just outside the 256 bytes from 1024 to 1279.
  poke_byte(1023, 7);
  poke_byte(1280, 7);
  EXPECT_EQ(peek_byte(1023), 0);
  EXPECT_EQ(peek_byte(1280), 0);
  // Garbage in the head word must not make a read leave the area: what lies
  // outside reads as zero bytes.
  poke_byte(keyboard_head_address + 1, 0xFF);
  // The head is now 0xFF1E, which differs from the tail, so a key seems to wait. Its address, 1024
  // + 65310, is outside the area, and the read gives two zero bytes.
  EXPECT_EQ(read_key(), std::string(2, '\0'));
}

}  // namespace
