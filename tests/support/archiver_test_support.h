// Helpers for the tests of the archiver and of packing: scratch folders, files,
// running the extractors, and calling the built archiver module.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "module_loader.h"

namespace archiver_test {

// A fresh folder under /tmp, removed with its content at the end.
class ScratchFolder {
  public:
    ScratchFolder() {
        char pattern[] = "/tmp/vantrel-archiver-XXXXXX";
        const char* made = mkdtemp(pattern);
        path_ = made != nullptr ? std::string(made) + "/" : std::string();
    }
    ~ScratchFolder() {
        if (!path_.empty()) {
            const std::string command = "rm -rf '" + path_ + "'";
            (void)std::system(command.c_str());
        }
    }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;
    const std::string& path() const { return path_; }

  private:
    std::string path_;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

inline bool FileExists(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0;
}

// Names in a folder, without "." and "..", sorted.
std::vector<std::string> FolderEntries(const std::string& folder);

// Runs a shell command in `folder`; returns its exit status and collects
// its output (stdout and stderr).
int RunIn(const std::string& folder, const std::string& command, std::string* output = nullptr);

// Single-quoted for the shell.
std::string ShellQuote(const std::string& text);

// Seeded test inputs.
std::vector<std::uint8_t> RandomBytes(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> EnglishText(std::size_t size, std::uint32_t seed);
std::vector<std::uint8_t> SourceText(std::size_t size);
std::vector<std::uint8_t> RepeatedPattern(std::size_t size, const std::string& pattern);

// The archiver module of this build, loaded like the program loads it.
class ArchiverModule {
  public:
    ArchiverModule();
    bool ok() const { return unlha_ != nullptr; }
    int Call(const std::string& commandLine, char* output, unsigned long outputSize) const;
    // Packs `input` into `archive` with the program's command line.
    int Pack(const std::string& archive, const std::string& input) const;

  private:
    platform::LoadedModule module_;
    int (*unlha_)(void*, const char*, char*, unsigned long) = nullptr;
};

}  // namespace archiver_test
