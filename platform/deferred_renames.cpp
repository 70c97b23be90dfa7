/*
 * Forwards file calls unchanged to the wrapped FileOps, except Rename, which only queues the pair
 * in `pending`. Publish later carries the queue out in order, and Discard unlinks the hidden files
 * still in it. Both leave the queue empty, so the object can then take another group.
 */
#include "deferred_renames.h"

#include <errno.h>

#include <new>

int DeferredRenames::Open(const char* path, int flags, mode_t mode) {
    return base.Open(path, flags, mode);
}
int DeferredRenames::Fstat(int fd, struct stat* info) {
    return base.Fstat(fd, info);
}
ssize_t DeferredRenames::Read(int fd, void* buffer, std::size_t size) {
    return base.Read(fd, buffer, size);
}
ssize_t DeferredRenames::Write(int fd, const void* buffer, std::size_t size) {
    return base.Write(fd, buffer, size);
}
ssize_t DeferredRenames::Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) {
    return base.Pwrite(fd, buffer, size, offset);
}
int DeferredRenames::Ftruncate(int fd, off_t size) {
    return base.Ftruncate(fd, size);
}
int DeferredRenames::Futimens(int fd, const struct timespec times[2]) {
    return base.Futimens(fd, times);
}
int DeferredRenames::Fsync(int fd) {
    return base.Fsync(fd);
}
int DeferredRenames::Close(int fd) {
    return base.Close(fd);
}
int DeferredRenames::Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    return base.Linkat(fromDir, from, toDir, to, flags);
}
int DeferredRenames::Unlink(const char* path) {
    return base.Unlink(path);
}

int DeferredRenames::Rename(const char* from, const char* to) {
    // Two files of one group under one name: the second would silently replace the first.
    for (const auto& [hidden, target] : pending) {
        if (target == to) {
            errno = EEXIST;
            return -1;
        }
    }
    try {
        // The pair holds its own copies of both strings, so the caller's pointers need not outlive
        // this call.
        pending.emplace_back(from, to);
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;  // the writer then removes its hidden file itself
    }
    return 0;
}

bool DeferredRenames::Publish() {
    std::size_t done = 0;
    // Stops at the first failure: with three entries and the second failing, `done` is 1, the
    // first target stays replaced, and Discard unlinks the second and third hidden files.
    while (done < pending.size() &&
           base.Rename(pending[done].first.c_str(), pending[done].second.c_str()) == 0) {
        ++done;
    }
    // Must be taken before the erase below shrinks `pending`.
    const bool all = done == pending.size();
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
    Discard();
    return all;
}

void DeferredRenames::Discard() {
    for (const auto& [hidden, target] : pending) {
        base.Unlink(hidden.c_str());
    }
    // Makes a repeated call, such as the destructor's after Publish, do nothing.
    pending.clear();
}
