#include "input_file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include "stream_input.h"

bool InputFile::Open(const char* path, FailureCause* cause) {
    Close();
    refusedType = false;
    if (path == nullptr || *path == '\0') {
        if (cause != nullptr) {
            cause->Record({}, ENOENT);
        }
        return false;
    }
    // O_NONBLOCK: opening a FIFO without a writer, or a device, must not wait.
    // The type is checked on the open descriptor, so it cannot change between
    // the check and the read.
    const int fd = fileOps.Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        if (cause != nullptr) {
            cause->Record(path, errno);
        }
        return false;
    }
    struct stat info {};
    if (fileOps.Fstat(fd, &info) != 0) {
        if (cause != nullptr) {
            cause->Record(path, errno);
        }
        fileOps.Close(fd);
        return false;
    }
    if (!S_ISREG(info.st_mode) || info.st_size < 0) {
        refusedType = true;
        if (cause != nullptr && S_ISDIR(info.st_mode)) {
            cause->Record(path, EISDIR);
        }
        fileOps.Close(fd);
        return false;
    }
    descriptor = fd;
    size = static_cast<std::uint64_t>(info.st_size);
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

bool InputFile::SameFileAs(const char* path) const {
    struct stat info {};
    return descriptor >= 0 && path != nullptr && stat(path, &info) == 0 && info.st_dev == device &&
           info.st_ino == inode;
}

std::int64_t InputFile::ReadAll(std::uint8_t* buffer, std::size_t capacity) {
    if (descriptor < 0) {
        return -1;
    }
    // Reads stop early where the file became shorter since it was opened.
    return ReadStream(descriptor, buffer, capacity, fileOps);
}

void InputFile::Close() {
    if (descriptor >= 0) {
        fileOps.Close(descriptor);
        descriptor = -1;
    }
    size = 0;
}
