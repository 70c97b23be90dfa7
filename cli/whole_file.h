// Reading a whole file, or all of standard input, into memory.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Reads the regular file at `path`, or standard input when `path` is "-", up
// to `limit` bytes. False when it cannot be opened or read (errno set),
// is longer than `limit` (EFBIG), or is not a regular file (errno 0).
bool ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes);
