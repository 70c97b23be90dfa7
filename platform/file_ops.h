// The file-system calls made by the atomic writer and the input reader, behind
// one small interface: the system's calls by default, and in tests a variant
// that fails any chosen call so every failure path can be walked.
#pragma once

#include <errno.h>
#include <sys/stat.h>
#include <sys/types.h>

#include <cstddef>

class FileOps {
  public:
    virtual ~FileOps() = default;

    // Each has the meaning and the result of the POSIX call of the same name;
    // failures return -1 with errno set.
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual int Fstat(int fd, struct stat* info);
    virtual ssize_t Read(int fd, void* buffer, std::size_t size);
    virtual ssize_t Write(int fd, const void* buffer, std::size_t size);
    virtual ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset);
    virtual int Ftruncate(int fd, off_t size);
    virtual int Fsync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags);
    virtual int Unlink(const char* path);
    virtual int Futimens(int fd, const struct timespec times[2]);
    virtual int Fchmod(int fd, mode_t mode);
    // Rename, where messages call the target `shown` (the path the user gave
    // rather than the one the call takes).
    virtual int RenameShown(const char* from, const char* to, const char* shown) {
        (void)shown;
        return Rename(from, to);
    }

    // True for a FileOps that holds renames back to publish them later: the
    // atomic writer then names every new file through a hidden name and a
    // rename, never by linking it straight under its target's name.
    virtual bool HoldsRenamesBack() const { return false; }
};

// The operating system's own calls; one shared stateless instance.
FileOps& SystemFileOps();

// Writes all `size` bytes through `writeSome(bytes, count, done)`, one call's
// worth at a time: interruptions are retried, and a call that writes nothing
// is an input/output error (it would be retried forever).
template <typename WriteSome>
bool WriteWhole(const void* data, std::size_t size, WriteSome writeSome) {
    const auto* bytes = static_cast<const unsigned char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t written = writeSome(bytes + done, size - done, done);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            if (written == 0) {
                errno = EIO;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Writes all `size` bytes to `fd` with `fileOps.Write`.
inline bool WriteAll(FileOps& fileOps, int fd, const void* data, std::size_t size) {
    return WriteWhole(data, size, [&](const void* bytes, std::size_t count, std::size_t) {
        return fileOps.Write(fd, bytes, count);
    });
}
