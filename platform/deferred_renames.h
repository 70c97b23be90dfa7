// Files that appear together or not at all: the atomic writer's last step, the rename of its
// complete, synced, hidden file over the target, is held back for every file written through
// this FileOps, until Publish renames them all one after another.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "file_ops.h"

class DeferredRenames : public FileOps {
  public:
    explicit DeferredRenames(FileOps& base = SystemFileOps()) : base(base) {}
    // Removes the hidden files of every rename not yet published.
    ~DeferredRenames() override { Discard(); }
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
    int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) override;
    int Unlink(const char* path) override;
    int Futimens(int fd, const struct timespec times[2]) override;
    bool HoldsRenamesBack() const override { return true; }

    // Renames every recorded file over its target, in the order written. Returns false when a
    // rename fails: the targets before it are replaced, the hidden files from it on removed.
    bool Publish();

    // Removes the hidden files of the renames not yet published.
    void Discard();

  private:
    FileOps& base;
    std::vector<std::pair<std::string, std::string>> pending;  // hidden file, target
};
