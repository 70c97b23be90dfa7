// Reading an input whole into memory, never more than the caller can use: a regular file, or a
// stream (the standard input "-", a pipe, a FIFO, a device) that tells no size beforehand.
// Why a read failed is told through a FailureCause, never left in errno.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "failure_cause.h"

class FileOps;

// How reading a whole input ended.
enum class WholeRead { Read, TooLarge, Failed };

class InputStream {
  public:
    explicit InputStream(const std::string& inputPath);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // Reads up to `capacity` bytes, as ReadStream; -1 on a read error, and when the stream could
    // not be opened, with `cause` naming the stream and the system's reason.
    std::int64_t Read(std::uint8_t* buffer, std::size_t capacity, FailureCause& cause);

    // Reads the stream to its end into `bytes`, but never more than one byte past `limit`, in
    // pieces, so that a large limit takes memory only as the stream fills it: TooLarge when it
    // goes on past `limit`, Failed with `cause` set when it cannot be read.
    WholeRead ReadAll(std::uint64_t limit, std::vector<std::uint8_t>& bytes, FailureCause& cause);

    const bool standardInput;
    const std::string name;  // for messages: "標準入力" or the path

  private:
    int descriptor = -1;
    int openError = 0;  // errno of a failed open
};

// Reads the regular file at `path`, or the standard input when `path` is "-", up to `limit`
// bytes. False with `cause` set when it cannot be opened or read, is not a regular file ("Not a
// regular file") or is longer than `limit` (EFBIG, "File too large").
bool ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
                   FailureCause& cause);
