#include "atomic_file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/magic.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

namespace {

// A durable file's bytes start going to the disk whenever this many more have
// been appended, while the rest is still being made: the fsync then has that
// much less left to wait for (a sixth to a fifth of the time for a 1.7 MB
// image here). Smaller files are left to the fsync, which writes them at once.
constexpr std::size_t writebackStep = 256 * 1024;

// Bytes of the target's name kept in the temporary name, which adds at most 45.
constexpr std::size_t maxNameKept = 200;

// The most symbolic links followed in a row, as the kernel's own limit.
constexpr int maxLinksFollowed = 40;

std::string FolderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// A hidden name beside the target, different for every call in every process.
std::string TemporaryNameFor(const std::string& target) {
    static std::atomic<unsigned> counter{0};
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    char suffix[64];
    std::snprintf(suffix, sizeof suffix, ".%ld.%u.%lx.tmp", static_cast<long>(getpid()),
                  counter.fetch_add(1), static_cast<unsigned long>(now.tv_nsec));
    const std::size_t slash = target.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // Shortened so that a target name near the 255-byte limit still leaves room.
    return target.substr(0, nameStart) + "." + target.substr(nameStart, maxNameKept) + suffix;
}

// Tries fresh hidden names beside `target` until `claim` takes one
// exclusively, which is then `taken`. False, with errno set and `failedPath`
// naming the attempt, when a claim fails for another reason than a taken name
// or every name tried is taken.
template <class Claim>
bool ClaimFreshName(const std::string& target, std::string& taken, std::string& failedPath,
                    Claim claim) {
    for (int attempt = 0; attempt < freshNameAttempts; ++attempt) {
        std::string candidate = TemporaryNameFor(target);
        if (claim(candidate)) {
            taken = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            failedPath = std::move(candidate);
            return false;
        }
    }
    failedPath = target;
    return false;
}

// The kernel's protected-symlinks rule (fs.protected_symlinks), applied here
// whatever the setting: in a sticky, world-writable folder such as /tmp, a
// link is followed only when it belongs to the one following it or to the
// folder's owner. Anyone may plant a link there, aimed at the victim's files.
bool LinkMayBeFollowed(int folderFd, const struct stat& link) {
    struct stat folder {};
    if (fstat(folderFd, &folder) != 0) {
        return false;
    }
    const bool shared = (folder.st_mode & (S_ISVTX | S_IWOTH)) == (S_ISVTX | S_IWOTH);
    return !shared || link.st_uid == geteuid() || link.st_uid == folder.st_uid;
}

// The components of `path` in order, without empty ones and ".".
std::vector<std::string> ComponentsOf(const std::string& path) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos) {
            end = path.size();
        }
        std::string part = path.substr(start, end - start);
        if (!part.empty() && part != ".") {
            parts.push_back(std::move(part));
        }
        start = end + 1;
    }
    return parts;
}

// Whether the folder is one of /proc's, whose links to open files and folders
// (/proc/self/fd/N) lead to what is open, whatever its path is now.
bool InProc(int folderFd) {
    struct statfs info {};
    return fstatfs(folderFd, &info) == 0 && info.f_type == PROC_SUPER_MAGIC;
}

// A path whose last component names a folder, not a file in one.
bool EndsAsFolder(const std::string& path) {
    return path.empty() || path.back() == '/' || path == "." || path.ends_with("/.");
}

// The umask without changing it (umask() would, for a moment, for every
// thread); 022 where /proc cannot say. Read with plain calls: a stream here
// would bring the whole of the C++ locale machinery into every program.
mode_t ProcessUmask() {
    constexpr mode_t fallback = 022;
    const int fd = open("/proc/self/status", O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return fallback;
    }
    // The field is the second line, after the program's name (at most 64 bytes escaped).
    char text[512];
    std::size_t filled = 0;
    while (filled < sizeof text - 1) {
        const ssize_t got = read(fd, text + filled, sizeof text - 1 - filled);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        filled += static_cast<std::size_t>(got);
    }
    close(fd);
    text[filled] = '\0';
    const char* field = std::strstr(text, "\nUmask:");
    if (field == nullptr) {
        return fallback;
    }
    char* end = nullptr;
    const unsigned long value = std::strtoul(field + 7, &end, 8);
    return end == field + 7 ? fallback : static_cast<mode_t>(value & 0777);
}

// Linking /proc/self/fd/N is how an unnamed file gets a name without privileges.
bool UnnamedFilesCanBeNamed() {
    static const bool procMounted = access("/proc/self/fd", X_OK) == 0;
    return procMounted;
}

// The answers of a kernel or file system without O_TMPFILE (older kernels
// take the flag for O_DIRECTORY and answer EISDIR).
bool NoUnnamedFilesHere(int error) {
    return error == EOPNOTSUPP || error == EISDIR || error == EINVAL;
}

std::string ProcPathOf(int fd) {
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", fd);
    return procPath;
}

}  // namespace

bool AtomicFileWriter::Fail(const std::string& path) {
    cause.Record(path, errno);
    failed = true;
    return false;
}

// Walks the output path one component at a time from a folder held open, so
// that every symbolic link it passes through, in the folders as at its end, is
// followed only under the protected-symlinks rule (a dangling link's target is
// the file to create; with `followLast` false a link at the end is the entry
// itself). The file is then made, named and renamed relative to the folder
// reached, through /proc/self/fd, whatever is renamed along the path later.
bool AtomicFileWriter::ResolveTarget(const char* path, bool followLast) {
    const std::string given = path;
    if (EndsAsFolder(given)) {
        errno = EISDIR;
        return Fail(given);
    }
    std::vector<std::string> pending = ComponentsOf(given);
    std::reverse(pending.begin(), pending.end());  // the next component at the back
    folderFd = open(given[0] == '/' ? "/" : ".", O_PATH | O_DIRECTORY | O_CLOEXEC);
    std::string shownFolder = given[0] == '/' ? "/" : "";
    if (folderFd < 0) {
        return Fail(given);
    }
    bool followed = false;
    int hops = 0;
    std::string name;
    while (!pending.empty()) {
        std::string part = std::move(pending.back());
        pending.pop_back();
        const bool last = pending.empty();
        struct stat info {};
        if (fstatat(folderFd, part.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) {
            if (errno == ENOENT && last) {
                name = std::move(part);  // a new file
                break;
            }
            return Fail(shownFolder + part);
        }
        if (S_ISLNK(info.st_mode) && !last && InProc(folderFd)) {
            // /proc/self/fd/N of a folder held open: jumped through, to that very folder,
            // never read as a path that could lead elsewhere now.
            const int next = openat(folderFd, part.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
            if (next < 0) {
                return Fail(shownFolder + part);
            }
            close(folderFd);
            folderFd = next;
            shownFolder += part + "/";
            continue;
        }
        if (S_ISLNK(info.st_mode) && (followLast || !last)) {
            if (!LinkMayBeFollowed(folderFd, info)) {
                errno = EACCES;
                return Fail(shownFolder + part);
            }
            char buffer[PATH_MAX];
            const ssize_t length = readlinkat(folderFd, part.c_str(), buffer, sizeof buffer);
            if (length <= 0 || static_cast<std::size_t>(length) >= sizeof buffer ||
                ++hops > maxLinksFollowed) {
                if (length >= 0) {
                    errno = length == 0 ? ENOENT : hops > maxLinksFollowed ? ELOOP : ENAMETOOLONG;
                }
                return Fail(shownFolder + part);
            }
            const std::string next(buffer, static_cast<std::size_t>(length));
            if (last && EndsAsFolder(next)) {
                errno = EISDIR;
                return Fail(shownFolder + part);
            }
            std::vector<std::string> nextParts = ComponentsOf(next);
            pending.insert(pending.end(), nextParts.rbegin(), nextParts.rend());
            if (next[0] == '/') {
                close(folderFd);
                folderFd = open("/", O_PATH | O_DIRECTORY | O_CLOEXEC);
                shownFolder.assign(1, '/');
                if (folderFd < 0) {
                    return Fail(next);
                }
            }
            followed = true;
            continue;
        }
        if (last) {
            name = std::move(part);
            break;
        }
        const int next =
            openat(folderFd, part.c_str(), O_PATH | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0) {
            return Fail(shownFolder + part);
        }
        close(folderFd);
        folderFd = next;
        shownFolder += part + "/";
    }
    if (name.empty() || name == "..") {
        errno = EISDIR;
        return Fail(given);
    }
    shownPath = followed ? shownFolder + name : given;
    // Without /proc nothing can be made through the folder's descriptor: the
    // path then leads there as it did a moment ago.
    targetPath = UnnamedFilesCanBeNamed() ? ProcPathOf(folderFd) + "/" + name : shownFolder + name;
    return true;
}

// What holds the target's name decides whether it may be replaced.
bool AtomicFileWriter::CheckTarget() {
    struct stat existing {};
    if (refuseExisting) {
        if (lstat(targetPath.c_str(), &existing) == 0) {
            errno = EEXIST;
            return Fail(shownPath);
        }
        return errno == ENOENT || Fail(shownPath);
    }
    if (options.newOrEmptyOnly) {
        if (lstat(targetPath.c_str(), &existing) != 0) {
            return errno == ENOENT || Fail(shownPath);
        }
        if (!S_ISREG(existing.st_mode) || existing.st_size != 0) {
            errno = EEXIST;
            return Fail(shownPath);
        }
        reservation = true;
        reservedDevice = existing.st_dev;
        reservedInode = existing.st_ino;
        return true;
    }
    if (stat(targetPath.c_str(), &existing) != 0) {
        return errno == ENOENT || Fail(shownPath);
    }
    // A directory, device or FIFO is never replaced, and a file we may not
    // write keeps its content, as it would with a plain open.
    if (S_ISDIR(existing.st_mode)) {
        errno = EISDIR;
        return Fail(shownPath);
    }
    if (!S_ISREG(existing.st_mode)) {
        errno = EEXIST;
        return Fail(shownPath);
    }
    if (access(targetPath.c_str(), W_OK) != 0) {
        return Fail(shownPath);
    }
    replacing = true;
    finalMode = existing.st_mode & 07777;
    return true;
}

// The unnamed file is made with the default permissions, which show what a
// new file here would get, and made private before it can have any name.
bool AtomicFileWriter::CreateUnnamed() {
    const std::string folder = FolderOf(targetPath);
    descriptor = fileOps.Open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC,
                              options.ownerOnly ? 0600 : 0666);
    if (descriptor < 0) {
        return NoUnnamedFilesHere(errno) ? false : Fail(shownPath);
    }
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        return Fail(shownPath);
    }
    if (!replacing) {
        finalMode = info.st_mode & 0777;
    }
    return true;
}

bool AtomicFileWriter::CreateNamed() {
    if (!replacing) {
        finalMode = 0666 & ~ProcessUmask();
    }
    std::string failedPath;
    const bool created =
        ClaimFreshName(targetPath, tempPath, failedPath, [this](const std::string& candidate) {
            descriptor =
                fileOps.Open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            return descriptor >= 0;
        });
    return created || Fail(shownPath);
}

// Gives the complete unnamed file its hidden name beside the target.
bool AtomicFileWriter::NameUnnamed() {
    const std::string procPath = ProcPathOf(descriptor);
    std::string failedPath;
    const bool named = ClaimFreshName(
        targetPath, tempPath, failedPath, [this, &procPath](const std::string& candidate) {
            return fileOps.Linkat(AT_FDCWD, procPath.c_str(), AT_FDCWD, candidate.c_str(),
                                  AT_SYMLINK_FOLLOW) == 0;
        });
    return named || Fail(shownPath);
}

// A name nobody holds takes the complete file directly: one link, exclusive,
// with the final permissions already set. False with errno EEXIST when a file
// took the name meanwhile.
bool AtomicFileWriter::LinkAsTarget() {
    if (fchmod(descriptor, finalMode) != 0) {
        return Fail(shownPath);
    }
    if (tempPath.empty()) {
        return fileOps.Linkat(AT_FDCWD, ProcPathOf(descriptor).c_str(), AT_FDCWD,
                              targetPath.c_str(), AT_SYMLINK_FOLLOW) == 0;
    }
    return fileOps.Linkat(AT_FDCWD, tempPath.c_str(), AT_FDCWD, targetPath.c_str(), 0) == 0;
}

bool AtomicFileWriter::StillOurs(const std::string& path) const {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 && info.st_dev == device && info.st_ino == inode;
}

bool AtomicFileWriter::ReservationUnchanged() const {
    struct stat info {};
    return lstat(targetPath.c_str(), &info) == 0 && S_ISREG(info.st_mode) && info.st_size == 0 &&
           info.st_dev == reservedDevice && info.st_ino == reservedInode;
}

bool AtomicFileWriter::Begin(const char* path) {
    return Begin(path, AtomicWriteOptions{});
}

bool AtomicFileWriter::Begin(const char* path, const AtomicWriteOptions& chosen) {
    Discard();
    cause = FailureCause{};
    options = chosen;
    return BeginWith(path) || FailedWithCause();
}

// Leaves the first failing call's errno for callers that read errno.
bool AtomicFileWriter::FailedWithCause() {
    errno = cause.error != 0 ? cause.error : EIO;
    return false;
}

bool AtomicFileWriter::BeginWith(const char* path) {
    replacing = false;
    reservation = false;
    notYetWritingBack = 0;
    finalMode = 0600;
    failed = true;
    if (path == nullptr || *path == '\0') {
        errno = ENOENT;
        return Fail({});
    }
    try {
        // With newOrEmptyOnly or refuseExisting, whatever has the name stays, a
        // link included: never followed.
        if (!ResolveTarget(path, !options.newOrEmptyOnly && !refuseExisting)) {
            return false;
        }
        if (!CheckTarget()) {
            return false;
        }
        // An unnamed file can be named later only through /proc; without it,
        // or on a file system that has no unnamed files, the file gets its
        // hidden name now.
        if (UnnamedFilesCanBeNamed() && !CreateUnnamed() && cause.Known()) {
            Discard();
            return false;
        }
        if (descriptor < 0 && !CreateNamed()) {
            Discard();
            return false;
        }
        struct stat info {};
        if (fchmod(descriptor, 0600) != 0 || fstat(descriptor, &info) != 0) {
            Fail(shownPath);
            Discard();
            return false;
        }
        device = info.st_dev;
        inode = info.st_ino;
        if (options.ownerOnly) {
            finalMode = 0600;
        }
        finalMode &= options.widestMode;
    } catch (const std::bad_alloc&) {
        errno = ENOMEM;
        Fail(path);
        Discard();
        return false;
    }
    failed = false;
    return true;
}

bool AtomicFileWriter::Write(const void* data, std::size_t size) {
    if (failed || descriptor < 0) {
        return false;
    }
    const auto writeSome = [&](const unsigned char* bytes, std::size_t count, std::size_t) {
        return fileOps.Write(descriptor, bytes, count);
    };
    if (!WriteWhole(data, size, writeSome)) {
        return Fail(shownPath);
    }
    StartWriteback(size);
    return true;
}

// Only a hint: where it fails or the system has no such call, the fsync in
// Commit does all the writing, as it would have anyway.
void AtomicFileWriter::StartWriteback(std::size_t written) {
    notYetWritingBack += written;
    if (!options.durable || notYetWritingBack < writebackStep) {
        return;
    }
    notYetWritingBack = 0;
#if defined(SYNC_FILE_RANGE_WRITE)
    // Offset and length 0: every dirty page of the file not being written yet.
    sync_file_range(descriptor, 0, 0, SYNC_FILE_RANGE_WRITE);
#endif
}

bool AtomicFileWriter::WriteAt(const void* data, std::size_t size, std::uint64_t offset) {
    if (failed || descriptor < 0) {
        return false;
    }
    const auto writeSome = [&](const unsigned char* bytes, std::size_t count, std::size_t done) {
        return fileOps.Pwrite(descriptor, bytes, count, static_cast<off_t>(offset + done));
    };
    return WriteWhole(data, size, writeSome) || Fail(shownPath);
}

bool AtomicFileWriter::Truncate(std::uint64_t size) {
    if (failed || descriptor < 0) {
        return false;
    }
    if (fileOps.Ftruncate(descriptor, static_cast<off_t>(size)) != 0 ||
        lseek(descriptor, static_cast<off_t>(size), SEEK_SET) < 0) {
        return Fail(shownPath);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    return CommitFile() || FailedWithCause();
}

bool AtomicFileWriter::CommitFile() {
    if (failed || descriptor < 0) {
        Discard();
        return false;
    }
    if (modificationTime) {
        // The access time is left as it is; only the content's time is restored.
        const timespec times[2] = {{0, UTIME_OMIT}, {*modificationTime, 0}};
        if (fileOps.Futimens(descriptor, times) != 0) {
            Fail(shownPath);
            Discard();
            return false;
        }
    }
    if (options.durable && fileOps.Fsync(descriptor) != 0) {
        Fail(shownPath);
        Discard();
        return false;
    }
    // Close reports late write errors (NFS and the like), so its result counts
    // and comes before the file is named; a duplicate keeps the file open for
    // naming it and setting its permissions after the rename.
    const int kept = fcntl(descriptor, F_DUPFD_CLOEXEC, 0);
    if (kept < 0) {
        Fail(shownPath);
        Discard();
        return false;
    }
    const bool closed = fileOps.Close(descriptor) == 0;
    descriptor = kept;
    if (!closed) {
        Fail(shownPath);
        Discard();
        return false;
    }

    // A name nobody holds: the file takes it at once, and nothing else is left
    // by a kill. With newOrEmptyOnly, a file that took the name meanwhile is
    // a failure; otherwise it is replaced, as a rename replaces it. A FileOps
    // that holds renames back gets every file through a rename.
    if (!replacing && !reservation && !fileOps.HoldsRenamesBack()) {
        if (LinkAsTarget()) {
            if (!tempPath.empty() && StillOurs(tempPath)) {
                fileOps.Unlink(tempPath.c_str());
            }
            tempPath.clear();
            close(descriptor);
            descriptor = -1;
            ReleaseFolder();
            failed = true;  // the writer is spent
            return true;
        }
        if (errno != EEXIST || options.newOrEmptyOnly || refuseExisting) {
            Fail(shownPath);
            Discard();
            return false;
        }
        // The hidden copy stays private until it takes the target's name.
        if (fchmod(descriptor, 0600) != 0) {
            Fail(shownPath);
            Discard();
            return false;
        }
    }

    if ((tempPath.empty() && !NameUnnamed()) || !StillOurs(tempPath)) {
        if (!failed) {
            errno = EEXIST;
            Fail(shownPath);
        }
        Discard();
        return false;
    }
    if (reservation && !ReservationUnchanged()) {
        errno = EEXIST;
        Fail(shownPath);
        Discard();
        return false;
    }
    if (fileOps.RenameShown(tempPath.c_str(), targetPath.c_str(), shownPath.c_str()) != 0) {
        Fail(shownPath);
        Discard();
        return false;
    }
    tempPath.clear();
    // A kill between the rename and this leaves the new file 0600: stricter
    // than asked for, never wider. A FileOps that holds the rename back gives
    // the mode only once it has renamed the file.
    fileOps.Fchmod(descriptor, finalMode);
    close(descriptor);
    descriptor = -1;
    ReleaseFolder();
    failed = true;  // the writer is spent
    // The folder is not synced after the rename: the file was synced before
    // it, so a crash leaves the old file or the complete new one. Syncing the
    // folder (a second flush of the disk) would only make the new name durable
    // before the system writes it back on its own, and cost about 40% of the
    // time a small symbol takes to write.
    return true;
}

void AtomicFileWriter::Discard() {
    // The hidden name is removed only while it is still this writer's file.
    if (!tempPath.empty()) {
        if (descriptor >= 0 && StillOurs(tempPath)) {
            fileOps.Unlink(tempPath.c_str());
        }
        tempPath.clear();
    }
    if (descriptor >= 0) {
        fileOps.Close(descriptor);
        descriptor = -1;
    }
    ReleaseFolder();
    failed = true;
}

void AtomicFileWriter::ReleaseFolder() {
    if (folderFd >= 0) {
        close(folderFd);
        folderFd = -1;
    }
}
