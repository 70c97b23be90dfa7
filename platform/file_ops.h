// The file-system calls made by the atomic writer and the input reader, behind
// one small interface: the system's calls by default, and in tests a variant
// that fails any chosen call so every failure path can be walked.
#pragma once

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

    // True for a FileOps that holds renames back to publish them later: the
    // atomic writer then names every new file through a hidden name and a
    // rename, never by linking it straight under its target's name.
    virtual bool HoldsRenamesBack() const { return false; }
};

// The operating system's own calls; one shared stateless instance.
FileOps& SystemFileOps();
