// Reading an input file whole: regular files only, sizes in 64 bits.
#pragma once

#include <cstddef>
#include <cstdint>

#include "failure_cause.h"
#include "file_ops.h"

class InputFile {
  public:
    explicit InputFile(FileOps& ops = SystemFileOps()) : fileOps(ops) {}
    ~InputFile() { Close(); }
    InputFile(const InputFile&) = delete;
    InputFile& operator=(const InputFile&) = delete;

    // Opens `path` when it names a regular file. The open never blocks, so a
    // FIFO, a socket, a device or a directory is refused at once (false, with
    // NotRegular() true). A failing call is recorded in `cause`, if given.
    bool Open(const char* path, FailureCause* cause = nullptr);

    // The last Open found something other than a regular file.
    bool NotRegular() const { return refusedType; }

    // The open file and what `path` names (links followed) are one file: the
    // same device and inode, whatever names or links lead to them.
    bool SameFileAs(const char* path) const;

    // Size of the open file in bytes, 0 when none is open.
    std::uint64_t Size() const { return size; }

    // Reads from the start until `capacity` bytes are in `buffer` or the file
    // ends. Returns the bytes read, or -1 on a read error.
    std::int64_t ReadAll(std::uint8_t* buffer, std::size_t capacity);

    void Close();

  private:
    FileOps& fileOps;
    int descriptor = -1;
    std::uint64_t size = 0;
    dev_t device = 0;
    ino_t inode = 0;
    bool refusedType = false;
};
