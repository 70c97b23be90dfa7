/*
 * Forwards each call straight to the system, so results and errno reach the caller unchanged;
 * short counts and EINTR are left to loops such as WriteWhole.
 */
#include "file_ops.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

int FileOps::Open(const char* path, int flags, mode_t mode) {
    // `mode` counts only when `flags` can create a file, and the umask then clears bits from it.
    return ::open(path, flags, mode);
}

int FileOps::Fstat(int fd, struct stat* info) {
    return ::fstat(fd, info);
}

ssize_t FileOps::Read(int fd, void* buffer, std::size_t size) {
    return ::read(fd, buffer, size);
}

ssize_t FileOps::Write(int fd, const void* buffer, std::size_t size) {
    return ::write(fd, buffer, size);
}

ssize_t FileOps::Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
    // Leaves the descriptor's file position alone, so a later Write does not continue from
    // `offset`.
    return ::pwrite(fd, buffer, size, offset);
}

int FileOps::Ftruncate(int fd, off_t size) {
    return ::ftruncate(fd, size);
}

int FileOps::Fsync(int fd) {
    return ::fsync(fd);
}

int FileOps::Close(int fd) {
    return ::close(fd);
}

int FileOps::Rename(const char* from, const char* to) {
    return ::rename(from, to);
}

int FileOps::Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return ::linkat(fromDir, from, toDir, to, flags);
}

int FileOps::Unlink(const char* path) {
    return ::unlink(path);
}

int FileOps::Futimens(int fd, const struct timespec times[2]) {
    return ::futimens(fd, times);
}

int FileOps::Fchmod(int fd, mode_t mode) {
    return ::fchmod(fd, mode);
}

FileOps& SystemFileOps() {
    // Built once, on the first call, even when threads race for it.
    static FileOps systemOps;
    return systemOps;
}
