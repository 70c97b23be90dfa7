// Writing a file so that it is either complete on disk or not changed at all.
//
// The bytes go to a new file in the target's folder that has no name while it
// is written (O_TMPFILE), so that a process killed midway leaves nothing
// behind, and that only its owner may open (0600) whenever it has a name that
// is not yet the target's. Once every byte is written (and synced):
// - a target that does not exist gets the file linked straight under its
//   name, so that no other name ever shows it;
// - a file that is to be replaced gets it linked under a hidden name beside
//   it that no other file has, and renamed over it. Linux has no call that
//   links an unnamed file over an existing name, so a kill in the short time
//   between these two calls leaves that complete hidden copy, mode 0600.
// Where the file system has no unnamed files, the new file is created under
// the hidden name from the start (exclusively, 0600). On any failure the new
// file is removed and a file that already had the target's name keeps its
// old content. The new file gets its final permissions (the replaced file's,
// or 0666 less the umask) only as it takes the target's name.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <optional>
#include <string>

#include "failure_cause.h"
#include "file_ops.h"

// Attempts at a fresh hidden name before giving up: a clash needs another
// process choosing the same pid, counter and clock reading, so one retry is
// plenty. The one retry count for fresh temporary names in the program.
inline constexpr int freshNameAttempts = 16;

struct AtomicWriteOptions {
    // The file stays 0600 when named, for a private file (a temporary archive).
    bool ownerOnly = false;
    // The target must be missing or an empty regular file that someone
    // reserved, which the finished file replaces; anything else there, a
    // symbolic link included, is left alone and the write fails.
    bool newOrEmptyOnly = false;
    // The file is synced before it is named. A temporary file that is read
    // and deleted at once needs no durability.
    bool durable = true;
    // The widest permissions the file may take, whatever it replaces or the
    // umask allows: a file restored from a private image stays private.
    mode_t widestMode = 07777;
};

class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(FileOps& ops = SystemFileOps()) : fileOps(ops) {}
    ~AtomicFileWriter() { Discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the new file for `targetPath`. Fails when the folder is missing
    // or not writable, or when a directory, a non-regular file or a file we may
    // not write holds the target's name. A symbolic link is followed (to the
    // file it names, existing or not, which is then the one written) only
    // where the kernel's protected-symlinks rule lets it be opened: not in a
    // sticky, world-writable folder unless the link belongs to this user or
    // to the folder's owner; elsewhere the write fails with EACCES. The rule
    // holds for every link the path passes through, a link to a folder too,
    // and the folder reached is held open: the file is made, named and renamed
    // there, whatever is renamed along the path meanwhile.
    bool Begin(const char* targetPath);
    bool Begin(const char* targetPath, const AtomicWriteOptions& options);

    // Makes the next Begin and Commit refuse to replace anything: Begin fails
    // when any entry (a symbolic link too) has the target's name, and Commit
    // when one has taken it since; both leave errno at EEXIST then.
    void RefuseToReplace() { refuseExisting = true; }

    // The modification time the new file gets when it is committed.
    void SetModificationTime(std::time_t seconds) { modificationTime = seconds; }

    // Appends all `size` bytes (short writes and interruptions are retried).
    // After one failure every later call but Discard fails.
    bool Write(const void* data, std::size_t size);

    // Overwrites `size` bytes at `offset` of what was written so far.
    bool WriteAt(const void* data, std::size_t size, std::uint64_t offset);
    // Cuts the file to `size` bytes, later writes appending there.
    bool Truncate(std::uint64_t size);

    // Syncs the new file, names it, closes it and moves it to the target.
    bool Commit();

    // Removes the new file unless it was committed; safe to call at any time.
    void Discard();

    // The first failing call and its path, after a false result; Begin and
    // Commit also leave its errno in errno.
    const FailureCause& Failure() const { return cause; }

  private:
    bool Fail(const std::string& path);
    bool BeginWith(const char* path);
    bool CommitFile();
    bool FailedWithCause();
    bool ResolveTarget(const char* path, bool followLast);
    void ReleaseFolder();
    bool CheckTarget();
    bool CreateUnnamed();
    bool CreateNamed();
    bool NameUnnamed();
    bool LinkAsTarget();
    bool StillOurs(const std::string& path) const;
    bool ReservationUnchanged() const;
    void StartWriteback(std::size_t written);

    FileOps& fileOps;
    AtomicWriteOptions options;
    int descriptor = -1;
    std::size_t notYetWritingBack = 0;  // bytes appended since writeback last started
    bool failed = false;
    bool replacing = false;       // a regular file has the target's name and is replaced
    bool reservation = false;     // with newOrEmptyOnly: an empty file holds the name
    bool refuseExisting = false;  // nothing that has the name is replaced
    std::optional<std::time_t> modificationTime;
    mode_t finalMode = 0600;  // the permissions the file takes with the target's name
    dev_t device = 0;         // the new file's identity, for checks before a rename or unlink
    ino_t inode = 0;
    dev_t reservedDevice = 0;  // the reservation's identity
    ino_t reservedInode = 0;
    int folderFd = -1;       // the target's folder, reached link by link (O_PATH)
    std::string targetPath;  // the file to be written, through folderFd where /proc allows
    std::string shownPath;   // the same file as messages name it: the path given, or the
                             // path its links lead to
    std::string tempPath;    // the new file's hidden name while it has one, else empty
    FailureCause cause;
};
