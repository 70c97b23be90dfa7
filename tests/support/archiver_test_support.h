// Helpers for the tests of the archiver and of packing: scratch folders, files,
// running the extractors, and calling the built archiver module.
#pragma once

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "file_test_support.h"
#include "module_loader.h"

namespace archiver_test {

// A fresh scratch folder, removed with its content at the end; its path ends
// in '/', ready for a file name.
class ScratchFolder {
  public:
    ScratchFolder() : withSlash(folder.path.empty() ? std::string() : folder.path + "/") {}
    const std::string& Path() const { return withSlash; }

  private:
    TempFolder folder;
    std::string withSlash;
};

inline std::vector<std::uint8_t> ReadFileBytes(const std::string& path) {
    return ReadBytes(path);
}

inline void WriteFileBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    WriteBytes(path, bytes);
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
    bool Ok() const { return unlha != nullptr; }
    int Call(const std::string& commandLine, char* output, unsigned long outputSize) const;
    // Packs `input` into `archive` with the program's command line.
    int Pack(const std::string& archive, const std::string& input) const;

  private:
    LoadedModule module;
    int (*unlha)(void*, const char*, char*, unsigned long) = nullptr;
};

}  // namespace archiver_test
