// A streamed input open for reading: the standard input ("-"), or a path that names a pipe, a
// FIFO or a device. It tells no size beforehand, so it is read up to what the caller can use.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

class InputStream {
  public:
    explicit InputStream(const std::string& inputPath);
    ~InputStream();
    InputStream(const InputStream&) = delete;
    InputStream& operator=(const InputStream&) = delete;

    // Reads up to `capacity` bytes, as ReadStream; -1 with errno set on a read error, and when
    // the stream could not be opened.
    std::int64_t Read(std::uint8_t* buffer, std::size_t capacity);

    // Reads the stream to its end into `bytes`, but never more than one byte past `limit`, in
    // pieces, so that a large limit takes memory only as the stream fills it. False with errno
    // set when it cannot be read, and with EFBIG when it goes on past `limit`.
    bool ReadAll(std::uint64_t limit, std::vector<std::uint8_t>& bytes);

    const bool standardInput;
    const std::string name;  // for messages: "標準入力" or the path

  private:
    int descriptor = -1;
    int openError = 0;  // errno of a failed open
};
