/*
 * Reads an input whole into memory under a byte limit. A stream is opened by the constructor,
 * which keeps a failure for the first read to report; ReadAll then grows the buffer piece by piece
 * through Read. ReadWholeFile sends "-" down that path and otherwise opens a regular file, whose
 * size is checked before memory is taken for it.
 */
#include "input_reading.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>
#include <new>

#include "input_file.h"
#include "load_input_file.h"
#include "stream_input.h"
#include "translated_text.h"

namespace {

constexpr std::size_t pieceBytes = 64 * 1024;

// The standard input's name on the command line.
constexpr const char* standardInputPath = "-";

}  // namespace

// The name is chosen by standardInput, which therefore has to stay declared before it in the
// class.
InputStream::InputStream(const std::string& inputPath)
    : standardInput(inputPath == standardInputPath),
      name(standardInput ? Translated("standard input") : inputPath) {
    descriptor = standardInput ? STDIN_FILENO : OpenStream(inputPath.c_str());
    // Kept at once, since later calls may overwrite errno before a read reports it.
    openError = descriptor < 0 ? errno : 0;
}

InputStream::~InputStream() {
    // The standard input belongs to the process, so only a descriptor opened here is closed.
    if (!standardInput && descriptor >= 0) {
        close(descriptor);
    }
}

std::int64_t InputStream::Read(std::uint8_t* buffer, std::size_t capacity, FailureCause& cause) {
    if (descriptor < 0) {
        cause.Record(name, openError);
        return -1;
    }
    const std::int64_t got = ReadStream(descriptor, buffer, capacity);
    if (got < 0) {
        cause.Record(name, errno);
    }
    return got;
}

WholeRead InputStream::ReadAll(std::uint64_t limit, std::vector<std::uint8_t>& bytes,
                               FailureCause& cause) {
    bytes.clear();
    try {
        for (;;) {
            const std::size_t held = bytes.size();
            // At most one byte past the limit, so that more is seen as too much.
            const std::size_t piece =
                static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes - 1, limit - held) + 1);
            // With a limit of 100000 the first piece is 65535 + 1 = 65536 bytes and the second
            // 34464 + 1 = 34465, ending at 100001. A total past the limit returns below, so limit
            // - held cannot wrap.
            bytes.resize(held + piece);
            const std::int64_t got = Read(bytes.data() + held, piece, cause);
            // The vector keeps the unfilled tail of this piece, so its contents mean nothing after
            // Failed.
            if (got < 0) {
                return WholeRead::Failed;
            }
            bytes.resize(held + static_cast<std::size_t>(got));
            if (bytes.size() > limit) {
                return WholeRead::TooLarge;
            }
            if (static_cast<std::size_t>(got) < piece) {
                return WholeRead::Read;  // the stream ended
            }
        }
    } catch (const std::bad_alloc&) {
        cause.Record(name, ENOMEM);
        return WholeRead::Failed;
    }
}

bool ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes,
                   FailureCause& cause) {
    bytes.clear();
    if (path == standardInputPath) {
        const WholeRead read = InputStream(path).ReadAll(limit, bytes, cause);
        // ReadAll records no cause for TooLarge, so it is added here.
        if (read == WholeRead::TooLarge) {
            cause.Record(Translated("standard input"), EFBIG);
        }
        return read == WholeRead::Read;
    }
    InputFile file;
    if (!file.Open(path.c_str(), &cause)) {
        if (file.NotRegular()) {
            cause.RecordText(path, notARegularFileText);
        }
        return false;
    }
    if (file.Size() > limit) {
        cause.Record(path, EFBIG);
        return false;
    }
    try {
        bytes.resize(file.Size());
    } catch (const std::bad_alloc&) {
        cause.Record(path, ENOMEM);
        return false;
    }
    const std::int64_t got = file.ReadAll(bytes.data(), bytes.size());
    if (got < 0) {
        cause.Record(path, errno);
        return false;
    }
    // A file that shrank after its size was taken gives fewer bytes; one that grew is cut at the
    // earlier size.
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}
