#include "stream_input.h"

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>

bool IsStreamPath(const char* path) {
    struct stat info {};
    return path != nullptr && stat(path, &info) == 0 &&
           (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode) || S_ISSOCK(info.st_mode));
}

int OpenStream(const char* path, FileOps& fileOps) {
    // O_NONBLOCK keeps the open of a FIFO without a writer from waiting; the
    // reads that follow wait for data as any stream's do.
    const int fd = fileOps.Open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC, 0);
    if (fd < 0) {
        return -1;
    }
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) < 0) {
        const int error = errno;
        fileOps.Close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

std::int64_t ReadStream(int descriptor, std::uint8_t* buffer, std::size_t capacity,
                        FileOps& fileOps) {
    std::size_t total = 0;
    while (total < capacity) {
        const ssize_t got = fileOps.Read(descriptor, buffer + total, capacity - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // A descriptor another program left non-blocking: wait for data.
            pollfd ready{descriptor, POLLIN, 0};
            if (poll(&ready, 1, -1) >= 0 || errno == EINTR) {
                continue;
            }
            return -1;
        }
        if (got < 0) {
            return -1;
        }
        if (got == 0) {
            break;
        }
        total += static_cast<std::size_t>(got);
    }
    return static_cast<std::int64_t>(total);
}
