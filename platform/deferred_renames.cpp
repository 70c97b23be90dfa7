#include "deferred_renames.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <new>
#include <string>

namespace {

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The rule a rename applies: in a sticky folder, only the file's owner, the folder's owner or
// a privileged user may replace a file. Write permission on the file itself does not count.
bool MayBeReplaced(const std::string& target, const struct stat& existing) {
    const uid_t user = geteuid();
    if (user == 0 || existing.st_uid == user) {
        return true;
    }
    struct stat folder {};
    if (stat(FolderOf(target).c_str(), &folder) != 0) {
        return false;
    }
    return (folder.st_mode & S_ISVTX) == 0 || folder.st_uid == user;
}

// The older file's hidden second name, beside the new file's hidden name: ".tmp" becomes ".old".
std::string BackupNameOf(const std::string& hidden) {
    const std::size_t dot = hidden.rfind('.');
    return (dot == std::string::npos ? hidden : hidden.substr(0, dot)) + ".old";
}

// Answers of a file system or a rule that allows no second name: the file is then renamed over
// without one, as before there were second names.
bool NoSecondNameHere(int error) {
    return error == EPERM || error == EXDEV || error == EOPNOTSUPP || error == EMLINK ||
           error == ENOSYS;
}

bool SameFile(const struct stat& info, dev_t device, ino_t inode) {
    return info.st_dev == device && info.st_ino == inode;
}

}  // namespace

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

DeferredRenames::~DeferredRenames() {
    Discard();
    for (const int folder : folders) {
        close(folder);
    }
}

// `path` through a folder descriptor of this object's own when it is named through another's
// (which its writer closes once it is done): one descriptor per folder.
std::string DeferredRenames::HeldFolderPath(const std::string& path) {
    static constexpr char prefix[] = "/proc/self/fd/";
    constexpr std::size_t prefixLength = sizeof prefix - 1;
    const std::size_t slash = path.find('/', prefixLength);
    if (path.compare(0, prefixLength, prefix) != 0 || slash == std::string::npos ||
        slash == prefixLength) {
        return path;
    }
    const int given = std::atoi(path.c_str() + prefixLength);
    struct stat folder {};
    if (fstat(given, &folder) != 0) {
        return path;
    }
    for (const int held : folders) {
        struct stat heldInfo {};
        if (fstat(held, &heldInfo) == 0 && SameFile(heldInfo, folder.st_dev, folder.st_ino)) {
            return prefix + std::to_string(held) + path.substr(slash);
        }
    }
    const int held = fcntl(given, F_DUPFD_CLOEXEC, 0);
    if (held < 0) {
        return {};
    }
    folders.push_back(held);
    return prefix + std::to_string(held) + path.substr(slash);
}

int DeferredRenames::Rename(const char* from, const char* to) {
    return RenameShown(from, to, to);
}

int DeferredRenames::RenameShown(const char* from, const char* to, const char* shown) {
    try {
        Pending file{HeldFolderPath(from), HeldFolderPath(to), shown, {}, false, 0600, 0, 0};
        if (file.hidden.empty() || file.target.empty()) {
            return -1;  // no descriptor left to hold the folder: errno says why
        }
        // Two files of one group under one name: the second would silently replace the first.
        for (const Pending& other : pending) {
            if (other.target == file.target) {
                errno = EEXIST;
                return -1;
            }
        }
        pending.push_back(std::move(file));
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        return -1;  // the writer then removes its hidden file itself
    }
    return 0;
}

int DeferredRenames::Fchmod(int fd, mode_t mode) {
    if (pending.empty() || pending.back().modeGiven) {
        return base.Fchmod(fd, mode);
    }
    struct stat info {};
    if (base.Fstat(fd, &info) != 0) {
        return -1;  // the file keeps 0600
    }
    Pending& file = pending.back();
    file.modeGiven = true;
    file.mode = mode;
    file.device = info.st_dev;
    file.inode = info.st_ino;
    return 0;
}

void DeferredRenames::Protect(dev_t device, ino_t inode) {
    protectedFiles.emplace_back(device, inode);
}

bool DeferredRenames::CheckTargets() {
    for (const Pending& file : pending) {
        struct stat existing {};
        if (stat(file.target.c_str(), &existing) == 0) {
            for (const auto& [device, inode] : protectedFiles) {
                if (SameFile(existing, device, inode)) {
                    protectedHit = file.shown;
                    cause.Record(file.shown, EEXIST);
                    return false;
                }
            }
        }
        if (lstat(file.target.c_str(), &existing) != 0) {
            if (errno == ENOENT) {
                continue;
            }
            cause.Record(file.shown, errno);
            return false;
        }
        if (!MayBeReplaced(file.target, existing)) {
            cause.Record(file.shown, EPERM);
            return false;
        }
    }
    return true;
}

bool DeferredRenames::KeepOlderFiles() {
    for (Pending& file : pending) {
        struct stat existing {};
        if (lstat(file.target.c_str(), &existing) != 0 || !S_ISREG(existing.st_mode)) {
            continue;  // nothing to keep; a file that appears meanwhile is not put back
        }
        const std::string backup = BackupNameOf(file.hidden);
        if (base.Linkat(AT_FDCWD, file.target.c_str(), AT_FDCWD, backup.c_str(), 0) == 0) {
            file.backup = backup;
        } else if (!NoSecondNameHere(errno)) {
            cause.Record(file.shown, errno);
            return false;
        }
    }
    return true;
}

bool DeferredRenames::PutBack(Pending& file) {
    if (!file.backup.empty()) {
        if (base.Rename(file.backup.c_str(), file.target.c_str()) != 0) {
            return false;  // the older file stays under its second name
        }
        file.backup.clear();
        return true;
    }
    // The target was new: the file goes again, if it is still the one renamed there.
    struct stat now {};
    if (!file.modeGiven || lstat(file.target.c_str(), &now) != 0 ||
        !SameFile(now, file.device, file.inode)) {
        return false;
    }
    return base.Unlink(file.target.c_str()) == 0;
}

void DeferredRenames::DropBackups() {
    for (Pending& file : pending) {
        if (!file.backup.empty()) {
            base.Unlink(file.backup.c_str());
            file.backup.clear();
        }
    }
}

bool DeferredRenames::Publish() {
    changed = 0;
    protectedHit.clear();
    cause = FailureCause{};
    if (!CheckTargets() || !KeepOlderFiles()) {
        DropBackups();
        Discard();
        return false;
    }
    std::size_t done = 0;
    for (; done < pending.size(); ++done) {
        const Pending& file = pending[done];
        // Opened by its hidden name before the rename, so that the mode goes to this file
        // whatever takes its name afterwards; a file that cannot be opened keeps 0600.
        const int opened = file.modeGiven ? open(file.hidden.c_str(),
                                                 O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC)
                                          : -1;
        struct stat info {};
        const bool ours =
            opened >= 0 && fstat(opened, &info) == 0 && SameFile(info, file.device, file.inode);
        if (base.Rename(file.hidden.c_str(), file.target.c_str()) != 0) {
            cause.Record(file.shown, errno);
            if (opened >= 0) {
                close(opened);
            }
            break;
        }
        if (ours) {
            fchmod(opened, file.mode);
        }
        if (opened >= 0) {
            close(opened);
        }
    }
    if (done == pending.size()) {
        DropBackups();
        pending.clear();
        return true;
    }
    // Undone in reverse order; an older file that cannot be put back keeps its second name,
    // the only name it still has.
    for (std::size_t i = done; i-- > 0;) {
        if (!PutBack(pending[i])) {
            ++changed;
            pending[i].backup.clear();
        }
    }
    pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(done));
    DropBackups();
    Discard();
    return false;
}

void DeferredRenames::Discard() {
    for (const Pending& file : pending) {
        base.Unlink(file.hidden.c_str());
    }
    pending.clear();
}
