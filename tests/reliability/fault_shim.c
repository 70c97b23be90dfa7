/* A preloaded library that makes one chosen file-system call of a process
 * fail, for walking every failure point of the program's file writes.
 *
 * Counted are the calls that change files: every open that may write (write
 * access or O_CREAT), and write, pwrite, ftruncate, fsync, fdatasync and close
 * on a descriptor so opened, and every rename and link. Reads and read-only
 * opens are never touched. A file opened unnamed (O_TMPFILE) is logged as
 * "<folder>/(unnamed)" until a link of its /proc/self/fd entry names it.
 *
 *   VANTREL_FAULT_AT     the counted call to fail, 0 being the first; unset or
 *                        negative: none (a dry run that only logs)
 *   VANTREL_FAULT_LOG    a file to which one line is appended per counted call:
 *                        "<index> <call> <path>"
 *   VANTREL_NO_TMPFILE   when set, every unnamed (O_TMPFILE) open is refused
 *                        with EOPNOTSUPP, uncounted, as on a file system
 *                        without unnamed files
 *
 * The failing call returns -1 with ENOSPC (writes, ftruncate) or EIO. A failing
 * close still releases the descriptor, as on Linux. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <errno.h>
#include <fcntl.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/types.h>
#include <unistd.h>

#define MAX_FDS 4096
#define MAX_PATH 1024

static char watchedPath[MAX_FDS][MAX_PATH]; /* empty: the descriptor is not watched */
static long failAt = -1;
static int refuseUnnamed = 0;
static long nextCall = 0;
static int logFd = -1;

static int (*realOpen)(const char*, int, ...);
static int (*realOpenat)(int, const char*, int, ...);
static ssize_t (*realWrite)(int, const void*, size_t);
static ssize_t (*realPwrite)(int, const void*, size_t, off_t);
static int (*realFtruncate)(int, off_t);
static int (*realFsync)(int);
static int (*realFdatasync)(int);
static int (*realClose)(int);
static int (*realRename)(const char*, const char*);
static int (*realRenameat)(int, const char*, int, const char*);
static int (*realRenameat2)(int, const char*, int, const char*, unsigned);
static int (*realLink)(const char*, const char*);
static int (*realLinkat)(int, const char*, int, const char*, int);

/* POSIX's dlsym returns an object pointer; the copy turns it into a function pointer. */
#define RESOLVE(pointer, name)                    \
    do {                                          \
        void* found = dlsym(RTLD_NEXT, name);     \
        memcpy(&(pointer), &found, sizeof found); \
    } while (0)

static void Resolve(void) {
    static int done = 0;
    if (done) {
        return;
    }
    done = 1;
    RESOLVE(realOpen, "open");
    RESOLVE(realOpenat, "openat");
    RESOLVE(realWrite, "write");
    RESOLVE(realPwrite, "pwrite");
    RESOLVE(realFtruncate, "ftruncate");
    RESOLVE(realFsync, "fsync");
    RESOLVE(realFdatasync, "fdatasync");
    RESOLVE(realClose, "close");
    RESOLVE(realRename, "rename");
    RESOLVE(realRenameat, "renameat");
    RESOLVE(realRenameat2, "renameat2");
    RESOLVE(realLink, "link");
    RESOLVE(realLinkat, "linkat");

    const char* at = getenv("VANTREL_FAULT_AT");
    failAt = at != NULL && *at != '\0' ? strtol(at, NULL, 10) : -1;
    refuseUnnamed = getenv("VANTREL_NO_TMPFILE") != NULL;
    const char* log = getenv("VANTREL_FAULT_LOG");
    if (log != NULL && *log != '\0') {
        logFd = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
}

__attribute__((constructor)) static void Start(void) {
    Resolve();
}

/* A path through a folder's descriptor, /proc/self/fd/N/NAME, written as the
 * folder's own path, so that the log and the watched names show where the
 * file is. */
static void Canonical(char* out, const char* path) {
    static const char prefix[] = "/proc/self/fd/";
    const size_t prefixLength = sizeof prefix - 1;
    const char* slash =
        strncmp(path, prefix, prefixLength) == 0 ? strchr(path + prefixLength, '/') : NULL;
    char link[MAX_PATH];
    char folder[MAX_PATH];
    ssize_t length = -1;
    if (slash != NULL && (size_t)(slash - path) < sizeof link) {
        memcpy(link, path, (size_t)(slash - path));
        link[slash - path] = '\0';
        length = readlink(link, folder, sizeof folder - 1);
    }
    if (length <= 0) {
        snprintf(out, MAX_PATH, "%s", path);
        return;
    }
    folder[length] = '\0';
    snprintf(out, MAX_PATH, "%s%s", folder, slash);
}

/* Logs the call and tells whether it is the one to fail. */
static int Counted(const char* call, const char* given) {
    Resolve();
    char canonical[MAX_PATH];
    const char* path = NULL;
    if (given != NULL) {
        Canonical(canonical, given);
        path = canonical;
    }
    const long index = nextCall++;
    if (logFd >= 0) {
        char line[MAX_PATH + 64];
        const int length =
            snprintf(line, sizeof line, "%ld %s %s\n", index, call, path != NULL ? path : "-");
        if (length > 0) {
            realWrite(logFd, line, (size_t)length < sizeof line ? (size_t)length : sizeof line - 1);
        }
    }
    return index == failAt;
}

static const char* Watched(int fd) {
    return fd >= 0 && fd < MAX_FDS && watchedPath[fd][0] != '\0' ? watchedPath[fd] : NULL;
}

static void Watch(int fd, const char* path) {
    if (fd >= 0 && fd < MAX_FDS) {
        Canonical(watchedPath[fd], path);
    }
}

static void Forget(int fd) {
    if (fd >= 0 && fd < MAX_FDS) {
        watchedPath[fd][0] = '\0';
    }
}

static int Writes(int flags) {
    return (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
}

/* O_TMPFILE includes O_DIRECTORY, so both of its bits must be there. */
static int Unnamed(int flags) {
    return (flags & O_TMPFILE) == O_TMPFILE;
}

static int TakesMode(int flags) {
    return (flags & O_CREAT) != 0 || Unnamed(flags);
}

/* The name an open is logged and watched under. */
static void ShownPath(char* shown, const char* path, int flags) {
    if (!Unnamed(flags)) {
        snprintf(shown, MAX_PATH, "%s", path);
        return;
    }
    size_t length = strlen(path);
    while (length > 1 && path[length - 1] == '/') {
        --length;
    }
    snprintf(shown, MAX_PATH, "%.*s/(unnamed)", (int)length, path);
}

/* An unnamed file linked through /proc/self/fd/N is watched under its new name. */
static void Named(const char* from, const char* to) {
    static const char prefix[] = "/proc/self/fd/";
    if (strncmp(from, prefix, sizeof prefix - 1) != 0) {
        return;
    }
    char* end = NULL;
    const long fd = strtol(from + sizeof prefix - 1, &end, 10);
    if (end != NULL && *end == '\0' && Watched((int)fd) != NULL) {
        Watch((int)fd, to);
    }
}

static int OpenCounted(int dirFd, const char* path, int flags, mode_t mode) {
    Resolve();
    if (refuseUnnamed && Unnamed(flags)) {
        errno = EOPNOTSUPP;
        return -1;
    }
    char shown[MAX_PATH];
    ShownPath(shown, path, flags);
    if (Writes(flags) && Counted("open", shown)) {
        errno = EIO;
        return -1;
    }
    const int fd =
        dirFd == AT_FDCWD ? realOpen(path, flags, mode) : realOpenat(dirFd, path, flags, mode);
    if (fd >= 0) {
        Forget(fd);
        if (Writes(flags)) {
            Watch(fd, shown);
        }
    }
    return fd;
}

int open(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCounted(AT_FDCWD, path, flags, mode);
}

int open64(const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCounted(AT_FDCWD, path, flags, mode);
}

int openat(int dirFd, const char* path, int flags, ...) {
    mode_t mode = 0;
    if (TakesMode(flags)) {
        va_list args;
        va_start(args, flags);
        mode = va_arg(args, mode_t);
        va_end(args);
    }
    return OpenCounted(dirFd, path, flags, mode);
}

ssize_t write(int fd, const void* buffer, size_t size) {
    Resolve();
    const char* path = Watched(fd);
    if (path != NULL && Counted("write", path)) {
        errno = ENOSPC;
        return -1;
    }
    return realWrite(fd, buffer, size);
}

ssize_t pwrite(int fd, const void* buffer, size_t size, off_t offset) {
    Resolve();
    const char* path = Watched(fd);
    if (path != NULL && Counted("pwrite", path)) {
        errno = ENOSPC;
        return -1;
    }
    return realPwrite(fd, buffer, size, offset);
}

ssize_t pwrite64(int fd, const void* buffer, size_t size, off_t offset) {
    return pwrite(fd, buffer, size, offset);
}

int ftruncate(int fd, off_t length) {
    Resolve();
    const char* path = Watched(fd);
    if (path != NULL && Counted("ftruncate", path)) {
        errno = ENOSPC;
        return -1;
    }
    return realFtruncate(fd, length);
}

int ftruncate64(int fd, off_t length) {
    return ftruncate(fd, length);
}

int fsync(int fd) {
    Resolve();
    const char* path = Watched(fd);
    if (path != NULL && Counted("fsync", path)) {
        errno = EIO;
        return -1;
    }
    return realFsync(fd);
}

int fdatasync(int fd) {
    Resolve();
    const char* path = Watched(fd);
    if (path != NULL && Counted("fdatasync", path)) {
        errno = EIO;
        return -1;
    }
    return realFdatasync(fd);
}

int close(int fd) {
    Resolve();
    const char* path = Watched(fd);
    const int fails = path != NULL && Counted("close", path);
    Forget(fd);
    const int result = realClose(fd);
    if (fails) {
        errno = EIO;
        return -1;
    }
    return result;
}

int rename(const char* from, const char* to) {
    Resolve();
    if (Counted("rename", to)) {
        errno = EIO;
        return -1;
    }
    return realRename(from, to);
}

int renameat(int fromDir, const char* from, int toDir, const char* to) {
    Resolve();
    if (Counted("rename", to)) {
        errno = EIO;
        return -1;
    }
    return realRenameat(fromDir, from, toDir, to);
}

int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned flags) {
    Resolve();
    if (Counted("rename", to)) {
        errno = EIO;
        return -1;
    }
    return realRenameat2(fromDir, from, toDir, to, flags);
}

int link(const char* from, const char* to) {
    Resolve();
    if (Counted("link", to)) {
        errno = EIO;
        return -1;
    }
    return realLink(from, to);
}

int linkat(int fromDir, const char* from, int toDir, const char* to, int flags) {
    Resolve();
    if (Counted("link", to)) {
        errno = EIO;
        return -1;
    }
    const int result = realLinkat(fromDir, from, toDir, to, flags);
    if (result == 0) {
        Named(from, to);
    }
    return result;
}
