#include "input_packing.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "generate_settings.h"
#include "module_loader.h"

namespace {

// The archiver module's entry point: window, command line, output text
// buffer and its size.
using UnlhaFunction = int (*)(void*, const char*, char*, unsigned long);

constexpr const char* kArchiverLibrary = "unlha32.dll";
constexpr const char* kArchiverFunction = "Unlha";
constexpr unsigned long kArchiverOutputSize = 128;
constexpr int kNameAttempts = 1000;

// The input's folder: the path up to and including its last '/', empty for a
// bare name (the current directory).
std::string FolderPart(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

// Naming rule of the temporary archive: the input's folder, then the current
// time in seconds since 1970 (UTC) formatted "%lu.lzh". The name is reserved
// by creating the file exclusively (O_CREAT | O_EXCL, which also refuses a
// symbolic link of that name); when it is taken, the next second's number is
// tried, and so on. So a file that was there before is never opened,
// overwritten, added to or deleted, and packings that run at the same time in
// one folder each get their own archive. Returns the path of the new, empty
// file, or an empty string when none could be created.
std::string ReserveArchivePath(const std::string& folder, unsigned long seconds) {
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        char name[32];
        std::snprintf(name, sizeof name, "%lu.lzh", seconds + static_cast<unsigned long>(attempt));
        std::string path = folder + name;
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        if (errno != EEXIST) {
            break;
        }
    }
    return {};
}

bool HoldsAnArchive(const std::string& path) {
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_size > 0;
}

}  // namespace

int PackInputFile(const std::string& inputPath, std::string& archivePath) {
    archivePath.clear();
    platform::LoadedModule archiver;
    if (!archiver.Load(kArchiverLibrary)) {
        return ArchiverUnavailable;
    }
    UnlhaFunction unlha = nullptr;
    void* address = archiver.FindFunction(kArchiverFunction);
    if (address == nullptr) {
        return ArchiverUnavailable;
    }
    std::memcpy(&unlha, &address, sizeof unlha);

    // The command line quotes both paths and has no escape, so a path with a
    // double quote would be cut short and could name other files: it never
    // reaches the archiver. Like an archiver that made no archive, this is
    // reported as an input that cannot be read.
    if (inputPath.empty() || inputPath.find('"') != std::string::npos) {
        return InputUnreadable;
    }
    const std::string reserved =
        ReserveArchivePath(FolderPart(inputPath), static_cast<unsigned long>(std::time(nullptr)));
    if (reserved.empty()) {
        return InputUnreadable;
    }

    const std::string commandLine = "a -a1 -ji0 \"" + reserved + "\" \"" + inputPath + "\"";
    char output[kArchiverOutputSize] = {};
    const int result = unlha(nullptr, commandLine.c_str(), output, kArchiverOutputSize);
    archiver.Release();

    if (result != 0 || !HoldsAnArchive(reserved)) {
        unlink(reserved.c_str());  // ours: created above
        return InputUnreadable;
    }
    archivePath = reserved;
    return Ok;
}
