// Reading an input that has no size beforehand: the standard input, a pipe,
// a FIFO, a socket or a character device. Only as many bytes as the caller
// can use are ever read.
#pragma once

#include <cstddef>
#include <cstdint>

#include "file_ops.h"

// True when `path` names a pipe, a FIFO, a socket or a character device
// (e.g. /dev/stdin on a pipe, or the /dev/fd/N of a shell's <(...)).
bool IsStreamPath(const char* path);

// Opens such a path for reading. A FIFO without a writer does not make the
// open wait; reading it then finds its end at once. Returns the descriptor,
// or -1 with errno set.
int OpenStream(const char* path, FileOps& fileOps = SystemFileOps());

// Reads from `descriptor` until `capacity` bytes are in `buffer` or the
// stream ends. Returns the bytes read, or -1 on a read error (errno set).
std::int64_t ReadStream(int descriptor, std::uint8_t* buffer, std::size_t capacity,
                        FileOps& fileOps = SystemFileOps());
