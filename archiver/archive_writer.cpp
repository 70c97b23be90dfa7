#include "archive_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <vector>

#include "crc16.h"
#include "lh5_encoder.h"
#include "lzh_header.h"
#include "unlha.h"

namespace lzh {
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

bool WriteAll(int fd, const std::uint8_t* data, std::size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, data, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool WriteAllAt(int fd, const std::uint8_t* data, std::size_t size, off_t offset) {
    while (size > 0) {
        const ssize_t written = pwrite(fd, data, size, offset);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            return false;
        }
        data += written;
        size -= static_cast<std::size_t>(written);
        offset += written;
    }
    return true;
}

// Reads up to `size` bytes; -1 on error, 0 at the end.
ssize_t ReadSome(int fd, std::uint8_t* data, std::size_t size) {
    for (;;) {
        const ssize_t got = read(fd, data, size);
        if (got >= 0 || errno != EINTR) {
            return got;
        }
    }
}

class FileSink : public ByteSink {
  public:
    explicit FileSink(int fd) : fd_(fd) {}
    bool Write(const std::uint8_t* data, std::size_t size) override {
        return WriteAll(fd_, data, size);
    }

  private:
    int fd_;
};

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Linking /proc/self/fd/N is how an unnamed file gets a name without privileges.
bool UnnamedFilesCanBeNamed() {
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

// The answers of a kernel or file system without O_TMPFILE (older kernels
// take the flag for O_DIRECTORY and answer EISDIR).
bool NoUnnamedFilesHere(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string HiddenNameIn(const std::string& folder) {
    static std::atomic<unsigned> sequence{0};
    char name[96];
    std::snprintf(name, sizeof name, ".unlha32-%ld-%u-%ld.tmp", static_cast<long>(getpid()),
                  sequence.fetch_add(1), static_cast<long>(std::clock()));
    return folder + name;
}

constexpr int kNameAttempts = 100;

// The archive is built in its own folder, so that the final rename stays
// within one file system. It has no name while it is written, so a process
// killed midway leaves nothing; only once complete and synced does it get a
// hidden name to be renamed from. Where the file system has no unnamed files
// (or /proc is missing to name one), it is created under that name at once.
class TempFile {
  public:
    explicit TempFile(const std::string& archivePath) : folder_(FolderOf(archivePath)) {
        if (UnnamedFilesCanBeNamed()) {
            fd_ = open(folder_.empty() ? "." : folder_.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                       0666);
            if (fd_ >= 0 || !NoUnnamedFilesHere(errno)) {
                return;
            }
        }
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string path = HiddenNameIn(folder_);
            const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
            if (fd >= 0) {
                fd_ = fd;
                path_ = std::move(path);
                return;
            }
            if (errno != EEXIST) {
                return;
            }
        }
    }
    TempFile(const TempFile&) = delete;
    TempFile& operator=(const TempFile&) = delete;
    ~TempFile() {
        if (fd_ >= 0) {
            close(fd_);
        }
        if (!path_.empty()) {
            unlink(path_.c_str());
        }
    }

    int fd() const { return fd_; }
    const std::string& path() const { return path_; }

    // Forces the file to disk, names it if it has no name yet, and closes it;
    // false if any of these failed.
    bool Commit() {
        const bool synced = fsync(fd_) == 0;
        const bool named = synced && (!path_.empty() || NameUnnamed());
        const bool closed = close(fd_) == 0;
        fd_ = -1;
        return named && closed;
    }
    // The file now lives under another name.
    void Release() { path_.clear(); }

  private:
    bool NameUnnamed() {
        char procPath[40];
        std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd_);
        for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
            std::string path = HiddenNameIn(folder_);
            if (linkat(AT_FDCWD, procPath, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                path_ = std::move(path);
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
        return false;
    }

    std::string folder_;
    int fd_ = -1;
    std::string path_;  // the hidden name while the file has one, else empty
};

bool IsReservation(const std::string& path, bool& exists) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) {
        exists = false;
        return errno == ENOENT;
    }
    exists = true;
    return S_ISREG(st.st_mode) && st.st_size == 0;
}

// Moves the finished archive to its name: over an empty reservation, or to a
// free name without ever replacing a file that appeared meanwhile.
int MoveIntoPlace(TempFile& temp, const std::string& archivePath, bool replaceReservation) {
    if (replaceReservation) {
        bool exists = false;
        if (!IsReservation(archivePath, exists) || !exists) {
            return UnlhaArchiveExists;
        }
        if (rename(temp.path().c_str(), archivePath.c_str()) != 0) {
            return UnlhaWriteFailed;
        }
        temp.Release();
        return UnlhaOk;
    }
    if (renameat2(AT_FDCWD, temp.path().c_str(), AT_FDCWD, archivePath.c_str(), RENAME_NOREPLACE) ==
        0) {
        temp.Release();
        return UnlhaOk;
    }
    if (errno == EEXIST) {
        return UnlhaArchiveExists;
    }
    if (errno != EINVAL && errno != ENOSYS) {
        return UnlhaWriteFailed;
    }
    // File systems without RENAME_NOREPLACE: a hard link is just as exclusive.
    if (link(temp.path().c_str(), archivePath.c_str()) != 0) {
        return errno == EEXIST ? UnlhaArchiveExists : UnlhaWriteFailed;
    }
    return UnlhaOk;  // the temporary name goes with the TempFile
}

// Reads the input from where it stands to its end, adding every piece to `crc` and `total` and
// handing it to `consume`, which returns false when its write failed. More than `limit` bytes
// give `overLimit`.
template <class Consume>
int ReadToEnd(int inputFd, std::vector<std::uint8_t>& buffer, std::uint64_t limit, int overLimit,
              Crc16& crc, std::uint64_t& total, Consume consume) {
    for (;;) {
        const ssize_t got = ReadSome(inputFd, buffer.data(), buffer.size());
        if (got < 0) {
            return UnlhaInputUnreadable;
        }
        if (got == 0) {
            return UnlhaOk;
        }
        total += static_cast<std::uint64_t>(got);
        if (total > limit) {
            return overLimit;
        }
        crc.Update(buffer.data(), static_cast<std::size_t>(got));
        if (!consume(buffer.data(), static_cast<std::size_t>(got))) {
            return UnlhaWriteFailed;
        }
    }
}

// Copies the input again for a stored member, checking that it is the data
// that was compressed before.
int CopyStored(int inputFd, int archiveFd, std::uint64_t expectedSize, std::uint16_t expectedCrc,
               std::vector<std::uint8_t>& buffer) {
    if (lseek(inputFd, 0, SEEK_SET) != 0) {
        return UnlhaInputUnreadable;
    }
    Crc16 crc;
    std::uint64_t total = 0;
    const int read = ReadToEnd(inputFd, buffer, expectedSize, UnlhaInputUnreadable, crc, total,
                               [archiveFd](const std::uint8_t* data, std::size_t size) {
                                   return WriteAll(archiveFd, data, size);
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
    // O_NONBLOCK keeps a FIFO from blocking the open; it is refused below.
    FileDescriptor input(open(inputPath.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    struct stat inputStat {};
    if (input.get() < 0 || fstat(input.get(), &inputStat) != 0 || !S_ISREG(inputStat.st_mode)) {
        return UnlhaInputUnreadable;
    }
    fcntl(input.get(), F_SETFL, fcntl(input.get(), F_GETFL) & ~O_NONBLOCK);
    if (static_cast<std::uint64_t>(inputStat.st_size) > kMaxOriginalSize) {
        return UnlhaInputTooLarge;
    }
    LzhMember member;
    member.name = MemberName(inputPath);
    member.modified = inputStat.st_mtim.tv_sec;
    if (member.name.empty() || member.name.size() > kMaxNameBytes) {
        return UnlhaInputUnreadable;
    }

    bool replaceReservation = false;
    if (!IsReservation(archivePath, replaceReservation)) {
        return replaceReservation ? UnlhaArchiveExists : UnlhaWriteFailed;
    }
    TempFile temp(archivePath);
    if (temp.fd() < 0) {
        return UnlhaWriteFailed;
    }

    // The header's sizes and CRC are known only at the end; its length is
    // known now, so the data goes after a placeholder.
    const std::size_t headerSize = MemberHeaderSize(member.name.size());
    const std::vector<std::uint8_t> placeholder(headerSize, 0);
    if (!WriteAll(temp.fd(), placeholder.data(), placeholder.size())) {
        return UnlhaWriteFailed;
    }

    std::vector<std::uint8_t> buffer(kReadBytes);
    FileSink sink(temp.fd());
    Lh5Encoder encoder(sink);
    Crc16 crc;
    std::uint64_t originalSize = 0;
    const int read =
        ReadToEnd(input.get(), buffer, kMaxOriginalSize, UnlhaInputTooLarge, crc, originalSize,
                  [&encoder](const std::uint8_t* data, std::size_t size) {
                      return encoder.Write(data, size);
                  });
    if (read != UnlhaOk) {
        return read;
    }
    if (!encoder.Finish()) {
        return UnlhaWriteFailed;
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
        if (ftruncate(temp.fd(), static_cast<off_t>(headerSize)) != 0 ||
            lseek(temp.fd(), static_cast<off_t>(headerSize), SEEK_SET) < 0) {
            return UnlhaWriteFailed;
        }
        if (const int result =
                CopyStored(input.get(), temp.fd(), originalSize, crc.value(), buffer);
            result != UnlhaOk) {
            return result;
        }
    }

    const std::uint8_t endOfArchive = 0x00;
    const std::vector<std::uint8_t> header = BuildMemberHeader(member);
    if (!WriteAll(temp.fd(), &endOfArchive, 1) ||
        !WriteAllAt(temp.fd(), header.data(), header.size(), 0) || !temp.Commit()) {
        return UnlhaWriteFailed;
    }
    return MoveIntoPlace(temp, archivePath, replaceReservation);
}

}  // namespace lzh
