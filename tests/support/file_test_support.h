// Helpers for tests that make and inspect real files: a scratch folder, whole
// file reads and writes, what a folder holds, the shell, and a FileOps that
// fails a chosen call.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "file_ops.h"

// Bytes of every value, the same for the same seed.
inline std::vector<std::uint8_t> SeededBytes(std::size_t count, unsigned seed) {
    std::mt19937 random(seed);
    std::vector<std::uint8_t> bytes(count);
    for (auto& b : bytes) {
        b = static_cast<std::uint8_t>(random());
    }
    return bytes;
}

// A fresh folder under $TMPDIR, removed with everything in it.
class TempFolder {
  public:
    TempFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "vantrel-test-XXXXXX").string();
        path = mkdtemp(pattern.data()) != nullptr ? pattern : std::string();
    }
    ~TempFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    std::string operator/(const std::string& name) const { return path + "/" + name; }

    // Names of the entries, so a test can show that nothing was left behind.
    std::set<std::string> Entries() const {
        std::set<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(path)) {
            names.insert(entry.path().filename().string());
        }
        return names;
    }

    std::string path;
};

inline std::vector<std::uint8_t> ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<std::uint8_t> BytesOf(const std::string& text) {
    return {text.begin(), text.end()};
}

// Every path below `root` with its size (-1 for a folder), to show what a run changed.
inline std::map<std::string, std::int64_t> Tree(const std::string& root) {
    std::map<std::string, std::int64_t> tree;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        tree[std::filesystem::relative(entry.path(), root).string()] =
            entry.is_directory() ? -1 : static_cast<std::int64_t>(entry.file_size());
    }
    return tree;
}

inline std::time_t ModifiedTime(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? info.st_mtime : -1;
}

// Runs `command` with the shell (for other tools, pipes and other users); its exit status, or
// -1 when it did not exit normally.
inline int Shell(const std::string& command) {
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Counts the calls that can fail while a file is written or read, and makes
// the one numbered `failAt` (0 = the first) fail with `failErrno`. Writes can
// also be cut short to `maxWrite` bytes, as a pipe or a signal would, and
// unnamed files (O_TMPFILE) refused with `refuseUnnamed`, as a file system
// without them does (such a refusal is not counted).
class FaultyFileOps : public FileOps {
  public:
    int failAt = -1;
    int failErrno = EIO;
    std::size_t maxWrite = static_cast<std::size_t>(-1);
    std::size_t maxRead = static_cast<std::size_t>(-1);
    int refuseUnnamed = 0;
    int calls = 0;
    std::vector<std::string> log;  // the name of every counted call, in order

    int Open(const char* path, int flags, mode_t mode) override {
        if (refuseUnnamed != 0 && (flags & O_TMPFILE) == O_TMPFILE) {
            errno = refuseUnnamed;
            return -1;
        }
        return Fails("open") ? -1 : FileOps::Open(path, flags, mode);
    }
    int Fstat(int fd, struct stat* info) override {
        return Fails("fstat") ? -1 : FileOps::Fstat(fd, info);
    }
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        return Fails("read") ? -1 : FileOps::Read(fd, buffer, std::min(size, maxRead));
    }
    ssize_t Write(int fd, const void* buffer, std::size_t size) override {
        return Fails("write") ? -1 : FileOps::Write(fd, buffer, std::min(size, maxWrite));
    }
    int Fsync(int fd) override { return Fails("fsync") ? -1 : FileOps::Fsync(fd); }
    int Close(int fd) override {
        // A failed close still releases the descriptor, as on Linux.
        const bool fails = Fails("close");
        const int result = FileOps::Close(fd);
        return fails ? -1 : result;
    }
    int Rename(const char* from, const char* to) override {
        return Fails("rename") ? -1 : FileOps::Rename(from, to);
    }
    int Linkat(int fromDir, const char* from, int toDir, const char* to, int flags) override {
        return Fails("linkat") ? -1 : FileOps::Linkat(fromDir, from, toDir, to, flags);
    }

  private:
    bool Fails(const char* name) {
        log.emplace_back(name);
        if (calls++ != failAt) {
            return false;
        }
        errno = failErrno;
        return true;
    }
};
