// What makes a file the same file by any name: its device and inode.
#pragma once

#include <sys/types.h>

#include <optional>
#include <string>

struct FileIdentity {
    dev_t device = 0;
    ino_t inode = 0;
};

// The file `path` names, links followed; none when it cannot be looked up.
std::optional<FileIdentity> IdentityOfPath(const std::string& path);

// The file open as `descriptor` (the standard input redirected from a file, say).
std::optional<FileIdentity> IdentityOfDescriptor(int descriptor);

// Whether `path` names `file`, by any name or link.
bool PathNamesFile(const std::string& path, const FileIdentity& file);
