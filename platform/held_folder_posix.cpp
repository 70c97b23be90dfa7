#include "held_folder.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <deque>
#include <utility>
#include <vector>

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

namespace {

// The most symbolic links followed on one path, as the kernel's own limit.
constexpr int maxLinksFollowed = 40;

// Anyone may plant a link in a sticky folder others may write: it is followed
// only when it belongs to this user or to the folder's owner.
bool LinkMayBeFollowed(int folder, const struct stat& link) {
    struct stat info {};
    if (fstat(folder, &info) != 0) {
        return false;
    }
    const bool shared = (info.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == info.st_uid;
}

bool OnProc(int folder) {
    struct statfs info {};
    return fstatfs(folder, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

void Replace(int& fd, int next) {
    close(fd);
    fd = next;
}

// Opens the folder `path` one component at a time from "/" or ".", never
// following a link by name but reading it and going on with what it names,
// each link under the rule above. /proc's links to open folders lead to what
// is open and are taken as the kernel takes them.
int OpenFolderAlongLinks(const std::string& path) {
    constexpr int flags = O_PATH | O_DIRECTORY | O_CLOEXEC;
    int fd = open(!path.empty() && path[0] == '/' ? "/" : ".", flags);
    std::deque<std::string> parts;
    const auto append = [&parts](const std::string& text, bool front) {
        std::vector<std::string> split;
        for (std::size_t at = 0; at <= text.size();) {
            const std::size_t slash = std::min(text.find('/', at), text.size());
            if (slash > at && text.compare(at, slash - at, ".") != 0) {
                split.push_back(text.substr(at, slash - at));
            }
            at = slash + 1;
        }
        parts.insert(front ? parts.begin() : parts.end(), split.begin(), split.end());
    };
    append(path, false);
    for (int links = 0; fd >= 0 && !parts.empty();) {
        const std::string part = parts.front();
        parts.pop_front();
        const int next = openat(fd, part.c_str(), flags | O_NOFOLLOW);
        if (next >= 0) {
            Replace(fd, next);
            continue;
        }
        struct stat link {};
        const int error = errno;
        if (error != ENOTDIR || fstatat(fd, part.c_str(), &link, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISLNK(link.st_mode)) {
            close(fd);
            errno = error;
            return -1;
        }
        if (++links > maxLinksFollowed || !LinkMayBeFollowed(fd, link)) {
            close(fd);
            errno = links > maxLinksFollowed ? ELOOP : EACCES;
            return -1;
        }
        if (OnProc(fd)) {
            Replace(fd, openat(fd, part.c_str(), flags));
            continue;
        }
        char target[PATH_MAX];
        const ssize_t length = readlinkat(fd, part.c_str(), target, sizeof target);
        if (length <= 0 || static_cast<std::size_t>(length) >= sizeof target) {
            close(fd);
            errno = length < 0 ? errno : ENAMETOOLONG;
            return -1;
        }
        const std::string named(target, static_cast<std::size_t>(length));
        if (named[0] == '/') {
            Replace(fd, open("/", flags));
        }
        append(named, true);
    }
    return fd;
}

}  // namespace

bool HeldFolder::Open(const std::string& path) {
    Close();
    const int fd = OpenFolderAlongLinks(path);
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
