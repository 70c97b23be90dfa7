#include "atomic_file_writer.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <new>

namespace {

// Attempts at a fresh name before giving up; a clash needs another process
// choosing the same pid, counter and clock reading, so one retry is plenty.
constexpr int nameAttempts = 16;

// Bytes of the target's name kept in the temporary name, which adds at most 45.
constexpr std::size_t maxNameKept = 200;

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

// Resolves a symbolic link to the file it names, so the link itself survives.
void ResolveTarget(const char* path, std::string& resolved) {
    struct stat info {};
    if (lstat(path, &info) == 0 && S_ISLNK(info.st_mode)) {
        char buffer[PATH_MAX];
        if (realpath(path, buffer) != nullptr) {
            resolved = buffer;
            return;
        }
        // A dangling link: the file it names does not exist yet; write the link's path.
    }
    resolved = path;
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

}  // namespace

bool AtomicFileWriter::CreateNamed() {
    for (int attempt = 0; attempt < nameAttempts; ++attempt) {
        std::string candidate = TemporaryNameFor(targetPath);
        const int fd =
            fileOps.Open(candidate.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd >= 0) {
            descriptor = fd;
            tempPath = std::move(candidate);
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

// Gives the complete, synced unnamed file its hidden name beside the target.
bool AtomicFileWriter::NameUnnamed() {
    char procPath[40];
    std::snprintf(procPath, sizeof procPath, "/proc/self/fd/%d", descriptor);
    try {
        for (int attempt = 0; attempt < nameAttempts; ++attempt) {
            std::string candidate = TemporaryNameFor(targetPath);
            if (fileOps.Linkat(AT_FDCWD, procPath, AT_FDCWD, candidate.c_str(),
                               AT_SYMLINK_FOLLOW) == 0) {
                tempPath = std::move(candidate);
                return true;
            }
            if (errno != EEXIST) {
                return false;
            }
        }
    } catch (const std::bad_alloc&) {
    }
    return false;
}

bool AtomicFileWriter::Begin(const char* path) {
    Discard();
    failed = true;
    if (path == nullptr || *path == '\0') {
        return false;
    }
    try {
        if (!replaceExisting) {
            // Whatever has the name stays, a link included, so it is not followed.
            struct stat taken {};
            if (lstat(path, &taken) == 0) {
                errno = EEXIST;
                return false;
            }
            targetPath = path;
        } else {
            ResolveTarget(path, targetPath);
        }

        struct stat existing {};
        bool replacing = false;
        if (stat(targetPath.c_str(), &existing) == 0) {
            // A directory, device or FIFO is never replaced, and a file we may
            // not write keeps its content, as it would with a plain open.
            if (!S_ISREG(existing.st_mode) || access(targetPath.c_str(), W_OK) != 0) {
                return false;
            }
            replacing = true;
        } else if (errno != ENOENT) {
            return false;
        }

        // An unnamed file can be named later only through /proc; without it,
        // or on a file system that has no unnamed files, the file gets its
        // hidden name now.
        if (UnnamedFilesCanBeNamed()) {
            descriptor =
                fileOps.Open(FolderOf(targetPath).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
            if (descriptor < 0 && !NoUnnamedFilesHere(errno)) {
                return false;
            }
        }
        if (descriptor < 0 && !CreateNamed()) {
            return false;
        }
        if (replacing) {
            // Keep the replaced file's permissions; the default ones are no loss.
            fchmod(descriptor, existing.st_mode & 07777);
        }
    } catch (const std::bad_alloc&) {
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
    const auto* bytes = static_cast<const unsigned char*>(data);
    while (size > 0) {
        const ssize_t written = fileOps.Write(descriptor, bytes, size);
        if (written < 0 && errno == EINTR) {
            continue;
        }
        if (written <= 0) {
            failed = true;
            return false;
        }
        bytes += written;
        size -= static_cast<std::size_t>(written);
    }
    return true;
}

bool AtomicFileWriter::Commit() {
    if (failed || descriptor < 0) {
        Discard();
        return false;
    }
    bool stamped = true;
    if (modificationTime) {
        // The access time is left as it is; only the content's time is restored.
        const timespec times[2] = {{0, UTIME_OMIT}, {*modificationTime, 0}};
        stamped = fileOps.Futimens(descriptor, times) == 0;
    }
    const bool synced = stamped && fileOps.Fsync(descriptor) == 0;
    // An unnamed file is named only now that it is complete, so that a kill
    // before this point leaves nothing, and one after it a complete file.
    const bool named = synced && (!tempPath.empty() || NameUnnamed());
    // Close reports late write errors (NFS and the like), so its result counts too.
    const bool closed = fileOps.Close(descriptor) == 0;
    descriptor = -1;
    const bool placed = named && closed &&
                        (replaceExisting ? fileOps.Rename(tempPath.c_str(), targetPath.c_str()) == 0
                                         : PlaceWithoutReplacing());
    if (!placed) {
        const int cause = errno;
        Discard();
        errno = cause;
        return false;
    }
    tempPath.clear();
    // The folder is not synced after the rename: the file was synced before
    // it, so a crash leaves the old file or the complete new one. Syncing the
    // folder (a second flush of the disk) would only make the new name durable
    // before the system writes it back on its own, and cost about 40% of the
    // time a small symbol takes to write.
    return true;
}

// A second link fails when the name is taken, where a rename would replace
// what has it; the hidden name is then dropped.
bool AtomicFileWriter::PlaceWithoutReplacing() {
    if (fileOps.Linkat(AT_FDCWD, tempPath.c_str(), AT_FDCWD, targetPath.c_str(), 0) != 0) {
        return false;
    }
    fileOps.Unlink(tempPath.c_str());
    tempPath.clear();
    return true;
}

void AtomicFileWriter::Discard() {
    if (descriptor >= 0) {
        fileOps.Close(descriptor);
        descriptor = -1;
    }
    if (!tempPath.empty()) {
        fileOps.Unlink(tempPath.c_str());
        tempPath.clear();
    }
    failed = true;
}
