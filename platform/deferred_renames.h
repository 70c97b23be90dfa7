// Files that appear together or not at all: the atomic writer's last step, the rename of its
// complete, synced, hidden file over the target, is held back for every file written through
// this FileOps, until Publish renames them all one after another.
//
// Before the first rename every target is checked: none may be a protected file (the input the
// files are made from), and each must be one this user can replace (absent, the user's own, or
// in a folder that is not sticky or is the user's: a sticky folder refuses a rename over another
// user's file). Each existing target then gets a hidden second name (a hard link, `.NAME.….old`)
// that keeps the older file while the renames run: a rename that fails midway puts every older
// file back and removes every new one, so a failure changes nothing. Each file keeps mode 0600
// until its own rename, and gets its final mode right after it.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

#include "failure_cause.h"
#include "file_ops.h"

class DeferredRenames : public FileOps {
  public:
    explicit DeferredRenames(FileOps& base = SystemFileOps()) : base(base) {}
    // Removes the hidden files of every rename not yet published.
    ~DeferredRenames() override;
    DeferredRenames(const DeferredRenames&) = delete;
    DeferredRenames& operator=(const DeferredRenames&) = delete;

    int Open(const char* path, int flags, mode_t mode) override;
    int Fstat(int fd, struct stat* info) override;
    ssize_t Read(int fd, void* buffer, std::size_t size) override;
    ssize_t Write(int fd, const void* buffer, std::size_t size) override;
    ssize_t Pwrite(int fd, const void* buffer, std::size_t size, off_t offset) override;
    int Ftruncate(int fd, off_t size) override;
    int Fsync(int fd) override;
    int Close(int fd) override;
    // Records the rename and reports success; the file stays under its hidden name. A target
    // already recorded is refused (EEXIST), so no file of the group replaces another.
    int Rename(const char* from, const char* to) override;
    // The same, with the name messages give the target. A file named through a folder's
    // descriptor (/proc/self/fd/N/NAME) keeps that folder open until it is published.
    int RenameShown(const char* from, const char* to, const char* shown) override;
    int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) override;
    int Unlink(const char* path) override;
    int Futimens(int fd, const struct timespec times[2]) override;
    // Right after a recorded rename: the mode the file takes once it is renamed; until then it
    // stays as it is (0600).
    int Fchmod(int fd, mode_t mode) override;
    bool HoldsRenamesBack() const override { return true; }

    // A file that no target may be, by any name or link.
    void Protect(dev_t device, ino_t inode);

    // Renames every recorded file over its target, in the order written. False when a target
    // is refused by the checks or a rename fails: then, as far as the system lets the older
    // files be put back, no target has changed, and every hidden file is removed.
    bool Publish();

    // Removes the hidden files of the renames not yet published.
    void Discard();

    // After a false Publish: the check or call that failed, with the target it concerns.
    const FailureCause& Failure() const { return cause; }
    // After a false Publish: the target that is a protected file, else empty.
    const std::string& ProtectedTarget() const { return protectedHit; }
    // After a false Publish: the targets that hold a new file all the same (an older file that
    // could not be put back, or a new one that could not be removed).
    std::size_t ChangedAfterFailure() const { return changed; }

  private:
    struct Pending {
        std::string hidden;
        std::string target;
        std::string shown;   // the target as messages name it
        std::string backup;  // the older file's hidden second name while the renames run
        bool modeGiven = false;
        mode_t mode = 0600;
        dev_t device = 0;  // the new file, known once its mode is given
        ino_t inode = 0;
    };

    bool CheckTargets();
    std::string HeldFolderPath(const std::string& path);
    bool KeepOlderFiles();
    bool PutBack(Pending& file);
    void DropBackups();

    FileOps& base;
    std::vector<Pending> pending;
    std::vector<int> folders;  // the folders held open for the pending files
    std::vector<std::pair<dev_t, ino_t>> protectedFiles;
    FailureCause cause;
    std::string protectedHit;
    std::size_t changed = 0;
};
