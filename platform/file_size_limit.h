// The process's file-size limit (RLIMIT_FSIZE) as an ordinary write failure.
#pragma once

#include <sys/resource.h>

#include <cstdint>

// Ignores SIGXFSZ for the rest of the process, so that a write beyond the
// file-size limit fails with EFBIG, reported like any failed write, instead
// of killing the process without a word.
void IgnoreFileSizeSignal();

// Lowers the process's file-size limit to `maxBytes` while the object lives
// (never raises it), so that a callee writing a file cannot make it larger:
// its write fails with EFBIG there. SIGXFSZ is ignored for it.
class FileSizeLimit {
  public:
    explicit FileSizeLimit(std::uint64_t maxBytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // False when the limit in force before was already at or below maxBytes,
    // so that an EFBIG is the user's limit, not this one's.
    bool Lowered() const { return changed; }

  private:
    rlimit previous{};
    bool changed = false;
};
