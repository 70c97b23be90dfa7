// A scratch folder for the fuzz targets that make real files, and a snapshot
// of everything in it, so that a target can tell exactly which files a call
// created, changed or removed.
#pragma once

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fuzzing {

// A new folder on a memory file system when there is one (files are made on
// every run), removed again when the process ends normally.
inline std::string MakeSandbox(const char* name) {
    std::string base = "/dev/shm";
    if (access(base.c_str(), W_OK) != 0) {
        base = std::filesystem::temp_directory_path().string();
    }
    std::string pattern = base + "/vantrel-fuzz-" + name + "-XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        abort();
    }
    static std::vector<std::string> folders;
    folders.push_back(pattern);
    static const bool cleanup = [] {
        atexit([] {
            for (const auto& folder : folders) {
                std::error_code ignored;
                std::filesystem::remove_all(folder, ignored);
            }
        });
        return true;
    }();
    (void)cleanup;
    return pattern;
}

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline bool WriteFileBytes(const std::string& path, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return static_cast<bool>(out);
}

// What is kept of one entry: enough to see any change a writer could make.
struct EntryState {
    mode_t mode = 0;
    off_t size = 0;
    std::int64_t modifiedNs = 0;
    ino_t inode = 0;
    std::vector<std::uint8_t> content;  // regular files only
    std::string linkTarget;             // symbolic links only
    bool operator==(const EntryState&) const = default;
};

using Snapshot = std::map<std::string, EntryState>;  // path relative to the folder

inline Snapshot TakeSnapshot(const std::string& folder) {
    Snapshot snapshot;
    std::error_code error;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, error);
         it != std::filesystem::recursive_directory_iterator(); it.increment(error)) {
        const std::string path = it->path().string();
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0) {
            continue;
        }
        EntryState state;
        state.mode = info.st_mode;
        state.inode = info.st_ino;
        // A folder's own size and time change with every name made in it; the
        // names themselves are what counts, and they are entries of their own.
        if (!S_ISDIR(info.st_mode)) {
            state.size = info.st_size;
            state.modifiedNs = info.st_mtim.tv_sec * 1000000000LL + info.st_mtim.tv_nsec;
        }
        if (S_ISREG(info.st_mode)) {
            state.content = ReadFileBytes(path);
        } else if (S_ISLNK(info.st_mode)) {
            std::error_code ignored;
            state.linkTarget = std::filesystem::read_symlink(it->path(), ignored).string();
        }
        snapshot[path.substr(folder.size() + 1)] = std::move(state);
    }
    return snapshot;
}

// The paths that were added, removed or changed between two snapshots.
inline std::set<std::string> ChangedPaths(const Snapshot& before, const Snapshot& after) {
    std::set<std::string> changed;
    for (const auto& [path, state] : before) {
        const auto found = after.find(path);
        if (found == after.end() || !(found->second == state)) {
            changed.insert(path);
        }
    }
    for (const auto& [path, state] : after) {
        if (before.find(path) == before.end()) {
            changed.insert(path);
        }
    }
    return changed;
}

}  // namespace fuzzing
