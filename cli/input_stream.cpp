/*
 * Reads an input whose length is unknown through one descriptor, either the process's own standard
 * input or a path opened here. A failed open does not stop construction; its errno is kept and
 * comes back from the reads.
 */
#include "input_stream.h"

#include <errno.h>
#include <unistd.h>

#include <algorithm>

#include "cli_options.h"
#include "stream_input.h"
#include "translated_text.h"

namespace {

constexpr std::size_t pieceBytes = 64 * 1024;

}  // namespace

InputStream::InputStream(const std::string& inputPath)
    : standardInput(inputPath == standardStream),
      name(standardInput ? Translated("standard input") : inputPath) {
    descriptor = standardInput ? STDIN_FILENO : OpenStream(inputPath.c_str());
    openError = descriptor < 0 ? errno : 0;
}

InputStream::~InputStream() {
    // Standard input was not opened here, so it stays open for the process.
    if (!standardInput && descriptor >= 0) {
        close(descriptor);
    }
}

std::int64_t InputStream::Read(std::uint8_t* buffer, std::size_t capacity) {
    if (descriptor < 0) {
        // Other calls may have changed errno since the constructor ran.
        errno = openError;
        return -1;
    }
    return ReadStream(descriptor, buffer, capacity);
}

bool InputStream::ReadAll(std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    for (;;) {
        // Never above the limit here, so the subtraction below cannot wrap. With a limit of 10 the
        // first piece is 11 bytes: 10 read is a short count and succeeds, 11 fails with EFBIG.
        const std::size_t held = bytes.size();
        // At most one byte past the limit, so that more is seen as too much.
        const std::size_t piece =
            static_cast<std::size_t>(std::min<std::uint64_t>(pieceBytes - 1, limit - held) + 1);
        bytes.resize(held + piece);
        const std::int64_t got = Read(bytes.data() + held, piece);
        if (got < 0) {
            return false;
        }
        bytes.resize(held + static_cast<std::size_t>(got));
        if (bytes.size() > limit) {
            errno = EFBIG;
            return false;
        }
        // Relies on ReadStream filling the piece while data remains.
        if (static_cast<std::size_t>(got) < piece) {
            return true;  // the stream ended
        }
    }
}
