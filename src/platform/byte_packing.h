// A small byte compressor of our own (LZ77: runs of literal bytes and copies
// of earlier output), for the files a replay carries. Unpacking is bounded:
// it never writes past the size it is told and refuses input that does not
// make exactly that many bytes.
#pragma once

#include <cstddef>
#include <string>

std::string pack_bytes(const std::string& bytes);
// False (and `bytes` empty) when `packed` does not unpack to exactly
// `size` bytes.
bool unpack_bytes(const std::string& packed, std::size_t size, std::string& bytes);
