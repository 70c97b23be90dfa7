/*
 * Reduces a path or an open descriptor to device and inode through stat or fstat, where a failed
 * lookup yields no identity.
 */
#include "file_identity.h"

#include <sys/stat.h>

std::optional<FileIdentity> IdentityOfPath(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

std::optional<FileIdentity> IdentityOfDescriptor(int descriptor) {
    struct stat info {};
    if (fstat(descriptor, &info) != 0) {
        return std::nullopt;
    }
    return FileIdentity{info.st_dev, info.st_ino};
}

bool PathNamesFile(const std::string& path, const FileIdentity& file) {
    const std::optional<FileIdentity> named = IdentityOfPath(path);
    // A path that cannot be looked up, a dangling link included, matches no file.
    return named && named->device == file.device && named->inode == file.inode;
}
