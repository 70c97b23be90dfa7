#include "held_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

HeldFolder::HeldFolder(HeldFolder&& other) noexcept
    : descriptor(std::exchange(other.descriptor, -1)), folderPath(std::move(other.folderPath)) {}

HeldFolder& HeldFolder::operator=(HeldFolder&& other) noexcept {
    if (this != &other) {
        Close();
        descriptor = std::exchange(other.descriptor, -1);
        folderPath = std::move(other.folderPath);
    }
    return *this;
}

bool HeldFolder::Open(const std::string& path) {
    Close();
    const int fd = open(path.empty() ? "." : path.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    descriptor = fd;
    folderPath = path.empty() || path.back() == '/' ? path : path + "/";
    return true;
}

int HeldFolder::OpenEntry(const std::string& name, struct stat& info) const {
    if (descriptor < 0) {
        errno = EBADF;
        return -1;
    }
    constexpr int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    // A link: anyone may plant one in a shared sticky folder, aimed at the
    // user's private files. A link that may be followed cannot change once
    // seen, since in a sticky folder only its owner (this user or the
    // folder's) may remove or rename it; an entry that changes between the
    // two looks is looked at again.
    int fd = -1;
    for (int attempt = 0; attempt < 8 && fd < 0; ++attempt) {
        fd = openat(descriptor, name.c_str(), flags | O_NOFOLLOW);
        if (fd >= 0 || errno != ELOOP) {
            break;
        }
        struct stat link {};
        struct stat folder {};
        if (fstatat(descriptor, name.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            fstat(descriptor, &folder) != 0) {
            return -1;
        }
        if (!S_ISLNK(link.st_mode)) {
            continue;
        }
        const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
        if (shared && link.st_uid != geteuid() && link.st_uid != folder.st_uid) {
            errno = EACCES;
            return -1;
        }
        fd = openat(descriptor, name.c_str(), flags);
        break;
    }
    if (fd < 0 && errno == ELOOP) {
        errno = EACCES;  // an entry that kept changing
    }
    if (fd >= 0 && fstat(fd, &info) != 0) {
        const int error = errno;
        close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

bool HeldFolder::StatEntry(const std::string& name, struct stat& info) const {
    if (descriptor < 0) {
        errno = EBADF;
        return false;
    }
    return fstatat(descriptor, name.c_str(), &info, 0) == 0;
}

std::string HeldFolder::PathOf(const std::string& name) const {
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    if (descriptor < 0 || !procMounted) {
        return folderPath + name;
    }
    char prefix[40];
    std::snprintf(prefix, sizeof prefix, "/proc/self/fd/%d/", descriptor);
    return prefix + name;
}

void HeldFolder::Close() {
    if (descriptor >= 0) {
        close(descriptor);
        descriptor = -1;
    }
}
