#include "archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "atomic_file_writer.h"
#include "crc16.h"
#include "lh5_encoder.h"
#include "lzh_header.h"
#include "unlha.h"

namespace {

constexpr std::uint64_t kMaxOriginalSize = 0xFFFFFFFFu;
constexpr std::size_t kReadBytes = 64 * 1024;

class FileDescriptor {
  public:
    explicit FileDescriptor(int fd = -1) : fd_(fd) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }
    int get() const { return fd_; }
    bool Close() {
        const int fd = fd_;
        fd_ = -1;
        return fd < 0 || close(fd) == 0;
    }

  private:
    int fd_;
};

// Reads up to `size` bytes; -1 on error, 0 at the end.
ssize_t ReadSome(int fd, std::uint8_t* data, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, data, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

class WriterSink : public ByteSink {
  public:
    explicit WriterSink(AtomicFileWriter& writer) : writer_(writer) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        return writer_.Write(data, size);
    }

  private:
    AtomicFileWriter& writer_;
};

// Reads the input from where it stands up to `limit` bytes in all, or to its
// end if that comes first, adding every piece to `crc` and `total` and handing
// it to `consume`, which returns false when its write failed. A file that
// grows while it is read is taken as it was when opened. A failed read leaves
// its errno in `error`.
template <class Consume>
int ReadUpTo(int inputFd, std::vector<std::uint8_t>& buffer, std::uint64_t limit, Crc16& crc,
             std::uint64_t& total, int& error, Consume consume) {
    while (total < limit) {
        const std::uint64_t left = limit - total;
        const std::size_t want =
            left < buffer.size() ? static_cast<std::size_t>(left) : buffer.size();
        const ssize_t got = ReadSome(inputFd, buffer.data(), want);
        if (got < 0) {
            error = errno;
            return UnlhaInputUnreadable;
        }
        if (got == 0) {
            return UnlhaOk;
        }
        total += static_cast<std::uint64_t>(got);
        crc.Update(buffer.data(), static_cast<std::size_t>(got));
        if (!consume(buffer.data(), static_cast<std::size_t>(got))) {
            return UnlhaWriteFailed;
        }
    }
    return UnlhaOk;
}

// Copies the input again for a stored member, checking that it is the data
// that was compressed before. A failed seek or read leaves its errno in
// `error`; data that changed meanwhile has none.
int CopyStored(int inputFd, AtomicFileWriter& archive, std::uint64_t expectedSize,
               std::uint16_t expectedCrc, std::vector<std::uint8_t>& buffer, int& error) {
    if (lseek(inputFd, 0, SEEK_SET) != 0) {
        error = errno;
        return UnlhaInputUnreadable;
    }
    Crc16 crc;
    std::uint64_t total = 0;
    const int read = ReadUpTo(inputFd, buffer, expectedSize, crc, total, error,
                              [&archive](const std::uint8_t* data, std::size_t size) {
                                  return archive.Write(data, size);
                              });
    if (read != UnlhaOk) {
        return read;
    }
    return total == expectedSize && crc.value() == expectedCrc ? UnlhaOk : UnlhaInputUnreadable;
}

}  // namespace

std::string MemberName(const std::string& inputPath) {
    const std::size_t slash = inputPath.rfind('/');
    std::string name = slash == std::string::npos ? inputPath : inputPath.substr(slash + 1);
    for (char& c : name) {
        if (c == '\\') {
            c = '_';
        }
    }
    return name;
}

int WriteArchive(const std::string& archivePath, const std::string& inputPath) {
    int ignored = 0;
    return WriteArchive(archivePath, inputPath, ignored);
}

int WriteArchive(const std::string& archivePath, const std::string& inputPath, int& error) {
    error = 0;
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    FileDescriptor input(open(inputPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat inputStat {};
    if (input.get() < 0 || fstat(input.get(), &inputStat) != 0) {
        error = errno;
        return UnlhaInputUnreadable;
    }
    if (!S_ISREG(inputStat.st_mode)) {
        return UnlhaInputUnreadable;
    }
    fcntl(input.get(), F_SETFL, fcntl(input.get(), F_GETFL) & ~O_NONBLOCK);
    // The input is read no further than the size it has now, so a file that
    // keeps growing is packed as it was, not read without end.
    const auto inputSize = static_cast<std::uint64_t>(inputStat.st_size);
    if (inputSize > kMaxOriginalSize) {
        return UnlhaInputTooLarge;
    }
    LzhMember member;
    member.name = MemberName(inputPath);
    member.modified = inputStat.st_mtim.tv_sec;
    if (member.name.empty() || member.name.size() > kMaxNameBytes) {
        return UnlhaInputUnreadable;
    }

    // The archive is private to its owner and replaces nothing but an empty
    // reservation. It is not synced: whoever asked for it reads it at once
    // (and the generate command deletes it then).
    AtomicFileWriter archive;
    AtomicWriteOptions mode;
    mode.ownerOnly = true;
    mode.newOrEmptyOnly = true;
    mode.durable = false;
    // A failed write takes the writer's reason: EEXIST when the archive's name
    // is held by something that may not be replaced (Begin and Commit check
    // it), EFBIG when the process's file-size limit refused it, by which the
    // caller capped how large the archive may grow. Any other failure keeps
    // the reason it came with.
    const auto failed = [&archive, &error](int result) -> int {
        if (result != UnlhaWriteFailed) {
            return result;
        }
        error = archive.Failure().error;
        return error == EEXIST  ? UnlhaArchiveExists
               : error == EFBIG ? UnlhaArchiveTooLarge
                                : UnlhaWriteFailed;
    };
    if (!archive.Begin(archivePath.c_str(), mode)) {
        return failed(UnlhaWriteFailed);
    }

    // The header's sizes and CRC are known only at the end; its length is
    // known now, so the data goes after a placeholder.
    const std::size_t headerSize = MemberHeaderSize(member.name.size());
    const std::vector<std::uint8_t> placeholder(headerSize, 0);
    if (!archive.Write(placeholder.data(), placeholder.size())) {
        return failed(UnlhaWriteFailed);
    }

    std::vector<std::uint8_t> buffer(kReadBytes);
    WriterSink sink(archive);
    Lh5Encoder encoder(sink);
    Crc16 crc;
    std::uint64_t originalSize = 0;
    const int read = ReadUpTo(input.get(), buffer, inputSize, crc, originalSize, error,
                              [&encoder](const std::uint8_t* data, std::size_t size) {
                                  return encoder.Write(data, size);
                              });
    if (read != UnlhaOk) {
        return failed(read);
    }
    if (!encoder.Finish()) {
        return failed(UnlhaWriteFailed);
    }

    // Extractors refuse -lh5- streams under 8 bytes, and a stream that does
    // not shrink the data gains nothing.
    const std::uint64_t streamBytes = encoder.streamBytes();
    const bool compressed = streamBytes < originalSize && streamBytes >= kMinStreamBytes;
    member.method = compressed ? LzhMethod::Lh5 : LzhMethod::Stored;
    member.originalSize = static_cast<std::uint32_t>(originalSize);
    member.compressedSize = static_cast<std::uint32_t>(compressed ? streamBytes : originalSize);
    member.crc = crc.value();
    if (!compressed) {
        if (!archive.Truncate(headerSize)) {
            return failed(UnlhaWriteFailed);
        }
        if (const int result =
                CopyStored(input.get(), archive, originalSize, crc.value(), buffer, error);
            result != UnlhaOk) {
            return failed(result);
        }
    }

    const std::uint8_t endOfArchive = 0x00;
    const std::vector<std::uint8_t> header = BuildMemberHeader(member);
    if (!archive.Write(&endOfArchive, 1) || !archive.WriteAt(header.data(), header.size(), 0) ||
        !archive.Commit()) {
        return failed(UnlhaWriteFailed);
    }
    return UnlhaOk;
}
