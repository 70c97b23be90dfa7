#include "private_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <new>
#include <string>
#include <vector>

namespace {

// Whether no other user can rename or remove what this user makes in `info`'s
// folder: it is this user's or root's, and nobody else may write it, or it is
// sticky (a rename there needs the entry's owner).
bool NobodyElseCanRenameIn(const struct stat& info) {
    const bool owner = info.st_uid == geteuid() || info.st_uid == 0;
    const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    return S_ISDIR(info.st_mode) && owner && (!othersWrite || (info.st_mode & S_ISVTX) != 0);
}

// $TMPDIR when it names a folder that is safe to make the folder in, as other
// programs read it; /tmp otherwise.
std::string TemporaryRoot() {
    const char* configured = getenv("TMPDIR");
    struct stat info {};
    if (configured != nullptr && configured[0] == '/' && stat(configured, &info) == 0 &&
        NobodyElseCanRenameIn(info)) {
        std::string root = configured;
        while (root.size() > 1 && root.back() == '/') {
            root.pop_back();
        }
        return root;
    }
    return "/tmp";
}

bool ProcMounted() {
    static const bool mounted = access("/proc/self/fd", X_OK) == 0;
    return mounted;
}

}  // namespace

bool PrivateFolder::Create(FailureCause& cause) {
    Remove();
    try {
        std::string pattern = TemporaryRoot() + "/vantrel-XXXXXX";
        // mkdtemp makes the folder 0700 whatever the umask, under a name it
        // picks exclusively, retrying on its own when one is taken.
        if (mkdtemp(pattern.data()) == nullptr) {
            cause.Record(pattern.substr(0, pattern.rfind('/')), errno);
            return false;
        }
        // Held at once, and checked to be the folder just made: this user's, 0700.
        descriptor = open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat info {};
        if (descriptor < 0 || fstat(descriptor, &info) != 0 || info.st_uid != geteuid() ||
            (info.st_mode & 07777) != 0700) {
            const int error = descriptor < 0 ? errno : EPERM;
            if (descriptor >= 0) {
                close(descriptor);
                descriptor = -1;
            }
            cause.Record(pattern, error);
            return false;
        }
        folder = std::move(pattern);
        held = ProcMounted() ? "/proc/self/fd/" + std::to_string(descriptor) : folder;
    } catch (const std::bad_alloc&) {
        cause.Record({}, ENOMEM);
        Remove();
        return false;
    }
    return true;
}

std::string PrivateFolder::Shown(const std::string& path) const {
    if (held.empty() || held == folder || path.compare(0, held.size(), held) != 0 ||
        (path.size() > held.size() && path[held.size()] != '/')) {
        return path;
    }
    return folder + path.substr(held.size());
}

int PrivateFolder::CreateFile(const std::string& name, FailureCause& cause) const {
    if (folder.empty() || name.empty() || name == "." || name == ".." ||
        name.find('/') != std::string::npos) {
        cause.Record(folder.empty() ? name : PathOf(name), EINVAL);
        return -1;
    }
    const int fd = openat(descriptor, name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        cause.Record(PathOf(name), errno);
    }
    return fd;
}

void PrivateFolder::Remove() {
    if (descriptor < 0) {
        folder.clear();
        held.clear();
        return;
    }
    // Relative to the folder's own descriptor, so that a name in it always
    // means the entry in this folder, whatever happens to the path above it.
    const int listFd = dup(descriptor);
    DIR* listing = listFd >= 0 ? fdopendir(listFd) : nullptr;
    if (listing == nullptr && listFd >= 0) {
        close(listFd);
    }
    std::vector<std::string> names;
    try {
        while (listing != nullptr) {
            const dirent* entry = readdir(listing);
            if (entry == nullptr) {
                break;
            }
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.push_back(name);
            }
        }
    } catch (const std::bad_alloc&) {
    }
    if (listing != nullptr) {
        closedir(listing);
    }
    for (const std::string& name : names) {
        if (unlinkat(descriptor, name.c_str(), 0) != 0 && errno == EISDIR) {
            unlinkat(descriptor, name.c_str(), AT_REMOVEDIR);
        }
    }
    // Removed by its name only while the name is still this folder's.
    struct stat kept {};
    struct stat named {};
    if (fstat(descriptor, &kept) == 0 && lstat(folder.c_str(), &named) == 0 &&
        kept.st_dev == named.st_dev && kept.st_ino == named.st_ino) {
        rmdir(folder.c_str());
    }
    close(descriptor);
    descriptor = -1;
    folder.clear();
    held.clear();
}
