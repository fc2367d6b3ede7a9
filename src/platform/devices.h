// Sound, timing, keyboard, mouse-driver and file services of the emulated PC.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Sound and timing. A tick is 1/18.2 second.
inline constexpr double ticks_per_second = 18.2;
// Waits until the previous tone has finished, then starts this one and
// returns. 20000 Hz and above are silent pauses.
void tone(double frequency_hz, double ticks);
void delay(double seconds);
double clock_seconds();  // seconds since midnight
double random_real();    // uniform in [0, 1)
void seed_random(double value);
// The 64-bit seed the random source was last started from (the host's fixed
// seed, or the bits of the value given). Reading it draws nothing.
std::uint64_t random_seed();
// Numbers drawn since the source was last seeded.
std::uint64_t random_draws();
std::string date_text();  // "MM-DD-YYYY"
std::string time_text();  // "HH:MM:SS"

// Keyboard: the BIOS type-ahead buffer. Its head word is at 1050, its tail
// word at 1052, the shift/lock byte at 1047.
inline constexpr int keyboard_shift_address = 1047;
inline constexpr int keyboard_head_address = 1050;
inline constexpr int keyboard_tail_address = 1052;
bool key_waiting();
// Like key_waiting, for a program that goes on without input: the host may
// deliver a key that is already on its way, but never waits for one.
bool key_offered();
std::string read_key();  // "" at once when empty; "\0" + scan code for extended keys
int peek_byte(int address);
void poke_byte(int address, int value);

// Mouse driver on interrupt 51.
struct mouse_registers {
  int ax = 0, bx = 0, cx = 0, dx = 0;
};
mouse_registers mouse_call(int function, int bx = 0, int cx = 0, int dx = 0);
std::uint32_t vector_of(int interrupt_number);  // segment << 16 | offset; 0 when nothing is installed

// Files in the current directory. Operations that can fail return false and
// leave the reason in last_file_error().
int free_file_number();
bool open_lines(int file, const std::string& name, const std::string& mode);  // "input" or "output"
bool open_records(int file, const std::string& name, int record_length);     // creates an empty file when absent
std::string read_line(int file);  // without its line ending
bool at_end(int file);
bool write_line(int file, const std::string& text);  // adds CR LF
void define_fields(int file, const std::vector<int>& widths);  // fields 1..n over the record buffer
void set_field(int file, int field, const std::string& text);  // left-aligned, blank-padded or cut
std::string get_field(int file, int field);
std::string int_to_bytes(int n);  // 2 bytes, low byte first
int bytes_to_int(const std::string& s);
bool get_record(int file, int n);  // records count from 1
bool put_record(int file, int n);  // one past the last extends the file
std::int64_t file_length(int file);
bool flush_file(int file);  // to the disk, not just the operating system
void close_file(int file);  // closing a closed file does nothing
bool delete_file(const std::string& name);
bool rename_file(const std::string& old_name, const std::string& new_name);  // replaces new_name atomically
bool file_exists(const std::string& name);                                   // also when the name cannot be looked up
const std::string& last_file_error();
// A file opened from a file the program may not change: no write permission
// at all (even when the system would allow it), or refused for writing.
// Such a record file is opened for reading; writing its records fails.
bool file_is_read_only(int file);

// Whole files, for those that must change all at once or not at all.
// Exclusive use of an open record file among copies of the program, until it
// is closed. Waits up to `seconds` for a copy that holds it. When that copy
// put a new version in the name's place meanwhile (or removed the file), the
// file under the name is opened afresh (created when absent) and held
// instead. Leftovers of a copy killed while it held the file are cleared.
bool lock_file(int file, double seconds);
// True once (until devices_reset) after lock_file found a file system
// without locks and let the program go on without one.
bool lock_missing_news();
// All bytes of an open record file, in as few reads as its size allows;
// false, nothing read, when it holds more than `largest` bytes.
bool read_whole_file(int file, std::string& bytes, std::size_t largest);
// Puts `bytes` in the place of the file `name` in one step: they are written
// to a new scratch file of a name of its own beside it, forced to the disk,
// renamed over `name`, and the folder is forced to the disk. On failure the
// file stays byte for byte as it was (unless the reason says the new version
// is in place but the folder could not be saved) and no scratch file is left.
bool replace_file(const std::string& name, const std::string& bytes);

// Shows a problem to the player (a file that could not be read or saved) and
// logs it; the screens stay as they are. One line, without its end.
void report_problem(const std::string& line);

// Back to a machine just switched on: empty type-ahead buffer, shift byte 0,
// speaker idle, mouse driver as after its reset, every file closed. For the
// hosts (a fresh headless machine) and the tests; the game never calls it.
void devices_reset();
