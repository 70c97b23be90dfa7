/*
 * Passes image bytes on to a descriptor or to another sink; StreamSink and ChunkedSink remember a
 * failure and then write nothing more. ChunkedSink gathers bytes in its buffer and hands them on
 * when it is full, with the remainder following at Finish. Ready must be checked before the first
 * Write, which copies into the buffer without testing it.
 */
#include "image_sink.h"

#include <errno.h>

#include <algorithm>
#include <cstring>
#include <new>

#include "file_ops.h"

namespace {

constexpr std::size_t largestChunk = 1024 * 1024;
// Text and vector images are small; their size is not known when writing starts.
constexpr std::size_t unknownSizeChunk = 64 * 1024;

}  // namespace

void AtomicFileSink::ReportFailure(const char* path, FailureCause* cause) const {
    if (cause == nullptr) {
        return;
    }
    if (writer.Failure().Known()) {
        *cause = writer.Failure();
    } else {
        // An errno of 0 would name no error, so EIO is recorded instead.
        cause->Record(path != nullptr ? path : "", errno != 0 ? errno : EIO);
    }
}

bool StreamSink::Write(const void* data, std::size_t size) {
    failed = failed || !WriteAll(fileOps, descriptor, data, size);
    return !failed;
}

ChunkedSink::ChunkedSink(ImageSink& sink, std::size_t expectedBytes)
    : sink(sink),
      capacity(expectedBytes == 0 ? unknownSizeChunk : std::min(expectedBytes, largestChunk)),
      buffer(new (std::nothrow) std::uint8_t[capacity]) {}

bool ChunkedSink::Write(const void* data, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    while (!failed && size > 0) {
        // A full buffer is flushed only when more bytes follow: with capacity 100 and 90 used, 30
        // bytes go in as 10, a flush, then 20.
        if (used == capacity && !Flush()) {
            break;
        }
        const std::size_t part = std::min(size, capacity - used);
        std::memcpy(buffer.get() + used, bytes, part);
        used += part;
        bytes += part;
        size -= part;
    }
    return !failed;
}

bool ChunkedSink::Flush() {
    if (!failed && used > 0 && !sink.Write(buffer.get(), used)) {
        failed = true;
    }
    used = 0;
    return !failed;
}
