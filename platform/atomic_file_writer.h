// Writing a file so that it is either complete on disk or not changed at all.
//
// The bytes go to a new file in the target's folder that has no name while it
// is written (O_TMPFILE), so that a process killed midway leaves nothing
// behind. Only when every byte is written and synced is it linked under a
// hidden name no other file has and renamed into the target's place. Where the
// file system has no unnamed files, the new file is created under that hidden
// name from the start (exclusively). On any failure the new file is removed
// and a file that already had the target's name keeps its old content.
#pragma once

#include <cstddef>
#include <ctime>
#include <optional>
#include <string>

#include "file_ops.h"

class AtomicFileWriter {
  public:
    explicit AtomicFileWriter(FileOps& ops = SystemFileOps()) : fileOps(ops) {}
    ~AtomicFileWriter() { Discard(); }
    AtomicFileWriter(const AtomicFileWriter&) = delete;
    AtomicFileWriter& operator=(const AtomicFileWriter&) = delete;

    // Creates the new file for `targetPath`. Fails when the folder is missing
    // or not writable, or when a directory, a non-regular file or a file we may
    // not write holds the target's name. A symbolic link is followed, so the
    // file it points to is the one replaced.
    bool Begin(const char* targetPath);

    // Makes the next Begin and Commit refuse to replace anything: Begin fails
    // when any entry (a symbolic link too) has the target's name, and Commit
    // when one has taken it since; both leave errno at EEXIST then.
    void RefuseToReplace() { replaceExisting = false; }

    // The modification time the new file gets when it is committed.
    void SetModificationTime(std::time_t seconds) { modificationTime = seconds; }

    // Appends all `size` bytes (short writes and interruptions are retried).
    // After one failure every later Write and Commit fails.
    bool Write(const void* data, std::size_t size);

    // Syncs the new file, names it, closes it and renames it over the target.
    bool Commit();

    // Removes the new file unless it was committed; safe to call at any time.
    void Discard();

  private:
    bool CreateNamed();
    bool NameUnnamed();
    bool PlaceWithoutReplacing();

    FileOps& fileOps;
    int descriptor = -1;
    bool failed = false;
    bool replaceExisting = true;
    std::optional<std::time_t> modificationTime;
    std::string targetPath;  // the file to be replaced, symbolic links resolved
    std::string tempPath;    // the new file's hidden name while it has one, else empty
};
