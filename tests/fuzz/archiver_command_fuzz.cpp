// Fuzzes the archiver module's entry point, Unlha, with any command line and
// any output buffer, inside a scratch folder holding inputs of every kind
// (text, empty, a FIFO, a folder, symbolic links, an archive with content and
// an empty reservation).
//
// Input: byte 0 the size of the output buffer (0: no buffer); the rest, up to
// a NUL byte, the command line. Lines that could name a file outside the
// folder (an absolute path, "..") are skipped.
//
// Checked: the call writes no byte outside its output buffer (guard bytes on
// both sides) and leaves the text there NUL-terminated; it changes nothing in
// the folder unless it reports success, and then only the archive it was
// named, which libarchive reads back as the named input, byte for byte.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "lzh_readback.h"
#include "sandbox.h"
#include "unlha.h"

namespace {

constexpr std::size_t guardLength = 32;
constexpr std::uint8_t guardByte = 0xA5;

std::string sandbox;

[[noreturn]] void Fail(const char* what, const std::string& line) {
    std::fprintf(stderr, "archiver invariant broken: %s\ncommand line: %s\n", what, line.c_str());
    std::abort();
}

void Put(const char* name, const char* text) {
    fuzzing::WriteFileBytes(name, reinterpret_cast<const std::uint8_t*>(text), std::strlen(text));
}

// The quoted texts of the line, in order, read the simple way: what a caller
// means by the archive and the input whatever the switches around them.
std::vector<std::string> QuotedTexts(const std::string& line) {
    std::vector<std::string> texts;
    std::size_t open = line.find('"');
    while (open != std::string::npos) {
        const std::size_t close = line.find('"', open + 1);
        if (close == std::string::npos) {
            break;
        }
        texts.push_back(line.substr(open + 1, close - open - 1));
        open = line.find('"', close + 1);
    }
    return texts;
}

// A regular file's bytes; nothing for anything else (a FIFO must not block the target).
std::vector<std::uint8_t> RegularFileBytes(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
        return {};
    }
    return fuzzing::ReadFileBytes(path);
}

bool SameFile(const std::string& a, const std::string& b) {
    struct stat sa {
    }, sb{};
    return lstat(a.c_str(), &sa) == 0 && lstat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    sandbox = fuzzing::MakeSandbox("archiver");
    if (chdir(sandbox.c_str()) != 0) {
        std::abort();
    }
    Put("in.txt", "the quick brown fox jumps over the lazy dog, the quick brown fox again\n");
    Put("empty", "");
    Put("old.lzh", "an archive that was here before");
    Put("reserved.lzh", "");
    mkdir("sub", 0755);
    Put("sub/data.bin", "\x01\x02\x03 sub folder data");
    mkfifo("fifo", 0644);
    symlink("in.txt", "link");
    symlink("missing.lzh", "dangling");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const std::size_t outputSize = input[0];
    const std::string line(reinterpret_cast<const char*>(input + 1),
                           strnlen(reinterpret_cast<const char*>(input + 1), size - 1));
    if (line.find("..") != std::string::npos || line.find("\"/") != std::string::npos) {
        return 0;
    }

    std::vector<std::uint8_t> buffer(outputSize + 2 * guardLength, guardByte);
    char* output = outputSize == 0 ? nullptr : reinterpret_cast<char*>(buffer.data() + guardLength);

    // What the input holds now: the archive may take its place when both are one file.
    const std::vector<std::string> paths = QuotedTexts(line);
    const std::vector<std::uint8_t> inputBytes =
        paths.size() == 2 ? RegularFileBytes(paths[1]) : std::vector<std::uint8_t>();

    const fuzzing::Snapshot before = fuzzing::TakeSnapshot(sandbox);
    const int result = Unlha(nullptr, line.c_str(), output, outputSize);
    const fuzzing::Snapshot after = fuzzing::TakeSnapshot(sandbox);

    for (std::size_t i = 0; i < guardLength; ++i) {
        if (buffer[i] != guardByte || buffer[buffer.size() - 1 - i] != guardByte) {
            Fail("a byte outside the output buffer changed", line);
        }
    }
    if (output != nullptr && std::memchr(output, '\0', outputSize) == nullptr) {
        Fail("the output text is not NUL-terminated within its buffer", line);
    }

    const std::set<std::string> changed = fuzzing::ChangedPaths(before, after);
    if (result != UnlhaOk) {
        if (!changed.empty()) {
            Fail("a failed call changed the folder", line);
        }
        return 0;
    }

    if (paths.size() != 2) {
        Fail("success for a line that does not name an archive and an input", line);
    }
    const std::string& archivePath = paths[0];
    if (changed.size() != 1 || !SameFile(archivePath, *changed.begin())) {
        Fail("success changed something other than the named archive", line);
    }
    const LzhMemberRead read = ReadOneMemberArchive(RegularFileBytes(archivePath));
    if (!read.ok || read.data != inputBytes) {
        Fail("the archive does not read back as the input", line);
    }

    // Back to the folder as it was, for the next run.
    const bool wasReservation = before.count(*changed.begin()) != 0;
    unlink(archivePath.c_str());
    if (wasReservation) {
        Put(changed.begin()->c_str(), "");
    }
    return 0;
}
