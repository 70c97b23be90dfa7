// Where the bytes of an image go: a file that appears whole or not at all, or
// an open stream such as the standard output. The writers of every image type
// write through this interface, so that each can go to either.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "atomic_file_writer.h"

class FileOps;

class ImageSink {
  public:
    virtual ~ImageSink() = default;

    // Appends all `size` bytes; false when they cannot be written. After one
    // failure every later call fails.
    virtual bool Write(const void* data, std::size_t size) = 0;

    // Called once after the last Write: the image is complete.
    virtual bool Finish() = 0;
};

// A file replaced only when the whole image is written (AtomicFileWriter):
// after a failure, or without Finish, no file is left and an earlier one is kept.
class AtomicFileSink : public ImageSink {
  public:
    explicit AtomicFileSink(FileOps& fileOps) : writer(fileOps) {}
    bool Begin(const char* path) { return writer.Begin(path); }
    bool Write(const void* data, std::size_t size) override { return writer.Write(data, size); }
    bool Finish() override { return writer.Commit(); }

    // After a failure: copies the writer's cause into `cause` (if given), or
    // records `path` with errno where the writer did not fail (no memory for
    // a buffer, a size out of range).
    void ReportFailure(const char* path, FailureCause* cause) const;

  private:
    AtomicFileWriter writer;
};

// An open descriptor, e.g. 1 for the standard output; short writes and
// interruptions are retried. What was written before a failure stays written.
class StreamSink : public ImageSink {
  public:
    StreamSink(FileOps& fileOps, int descriptor) : fileOps(fileOps), descriptor(descriptor) {}
    bool Write(const void* data, std::size_t size) override;
    bool Finish() override { return !failed; }

  private:
    FileOps& fileOps;
    int descriptor;
    bool failed = false;
};

// Collects small writes into chunks of up to 1 MiB before they reach `sink`:
// the file system does much of its work once per write call. `expectedBytes`
// sizes the buffer when the image's size is known in advance (0: not known).
class ChunkedSink : public ImageSink {
  public:
    ChunkedSink(ImageSink& sink, std::size_t expectedBytes);
    bool Ready() const { return buffer != nullptr; }
    bool Write(const void* data, std::size_t size) override;
    bool Finish() override { return Flush() && sink.Finish(); }

  private:
    bool Flush();

    ImageSink& sink;
    std::size_t capacity;
    std::size_t used = 0;
    bool failed = false;
    std::unique_ptr<std::uint8_t[]> buffer;
};
