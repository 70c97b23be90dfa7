// Fuzzes the LZH archive writer with any file content and a choice of member
// names, and reads every archive back with libarchive, in-process.
//
// Input: byte 0 picks the name (short, one that needs a level 2 header, one
// with a backslash) and whether the archive's name is reserved beforehand by
// an empty file; the rest is the file's content.
//
// Checked: the writer succeeds; libarchive finds exactly one member with the
// expected name and the same bytes; the archive is never longer than the data
// stored plus its header; and nothing but the archive is left in its folder.
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "archive_writer.h"
#include "lzh_readback.h"
#include "sandbox.h"
#include "unlha.h"

namespace {

std::string inputFolder;
std::string archiveFolder;

[[noreturn]] void Fail(const char* what) {
    std::fprintf(stderr, "LZH writer invariant broken: %s\n", what);
    std::abort();
}

struct NameCase {
    std::string fileName;
    std::string memberName;  // as a reader must see it
};

NameCase NameFor(std::uint8_t choice) {
    switch (choice % 4) {
        case 0:
            return {"data.bin", "data.bin"};
        case 1:
            return {std::string(230, 'n') + ".txt", std::string(230, 'n') + ".txt"};
        case 2:
            return {"back\\slash.dat", "back_slash.dat"};
        default:
            return {"x", "x"};
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    const std::string root = fuzzing::MakeSandbox("lzh");
    inputFolder = root + "/in/";
    archiveFolder = root + "/out/";
    std::filesystem::create_directory(inputFolder);
    std::filesystem::create_directory(archiveFolder);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 1) {
        return 0;
    }
    const NameCase name = NameFor(input[0]);
    const bool reserved = (input[0] & 4) != 0;
    const std::string inputPath = inputFolder + name.fileName;
    const std::string archivePath = archiveFolder + "a.lzh";
    if (!fuzzing::WriteFileBytes(inputPath, input + 1, size - 1)) {
        std::abort();
    }
    if (reserved && !fuzzing::WriteFileBytes(archivePath, nullptr, 0)) {
        std::abort();
    }

    if (WriteArchive(archivePath, inputPath) != UnlhaOk) {
        Fail("the writer failed on a readable file");
    }
    const std::vector<std::uint8_t> archive = fuzzing::ReadFileBytes(archivePath);
    const LzhMemberRead read = ReadOneMemberArchive(archive);
    if (!read.ok) {
        Fail("libarchive cannot read the archive");
    }
    if (read.name != name.memberName) {
        Fail("the member has another name");
    }
    if (read.data.size() != size - 1 ||
        !std::equal(read.data.begin(), read.data.end(), input + 1)) {
        Fail("the member's bytes differ from the file's");
    }
    // A level 2 header is at most 35 bytes plus the name; one end mark follows.
    if (archive.size() > (size - 1) + name.fileName.size() + 36) {
        Fail("the archive is longer than the data stored plus its header");
    }
    std::size_t entries = 0;
    for (const auto& entry : std::filesystem::directory_iterator(archiveFolder)) {
        (void)entry;
        ++entries;
    }
    if (entries != 1) {
        Fail("something besides the archive was left in its folder");
    }
    unlink(archivePath.c_str());
    unlink(inputPath.c_str());
    return 0;
}
