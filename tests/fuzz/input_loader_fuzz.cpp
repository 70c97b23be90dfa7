// Fuzzes the generate command's input loader, LoadInputFile, on odd files: a
// regular file, an empty one, a FIFO without a writer, a folder, symbolic
// links (to a file, dangling), a large sparse file, and files whose reads
// fail or come back in small pieces.
//
// Input: byte 0 the kind of file; byte 1 sizeOnly (bit 0) and the kind's
// parameter; the rest the file's content.
//
// Checked: the call returns at once (a FIFO must not block it); the size is
// the file's, in 64 bits, or 0 for what is no regular file; a buffer is handed
// over exactly for a non-empty file of at most largestSymbolInput bytes read
// without error, and then holds the file's bytes; a failed read leaves no
// buffer and inputLength as it was.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "file_ops.h"
#include "generate_settings.h"
#include "load_input_file.h"
#include "sandbox.h"

namespace {

std::string folder;

// Fails the read numbered `failRead` (0 = the first), or cuts every read to
// `maxRead` bytes.
class OddReads : public FileOps {
  public:
    int failRead = -1;
    std::size_t maxRead = static_cast<std::size_t>(-1);
    ssize_t Read(int fd, void* buffer, std::size_t size) override {
        if (reads++ == failRead) {
            errno = EIO;
            return -1;
        }
        return FileOps::Read(fd, buffer, std::min(size, maxRead));
    }

  private:
    int reads = 0;
};

enum class Kind {
    Regular,
    Empty,
    Fifo,
    Folder,
    LinkToFile,
    DanglingLink,
    Sparse,
    FailingRead,
    ShortReads
};

[[noreturn]] void Fail(const char* what, Kind kind) {
    std::fprintf(stderr, "input loader invariant broken (kind %d): %s\n", static_cast<int>(kind),
                 what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    folder = fuzzing::MakeSandbox("loader");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* input, std::size_t size) {
    if (size < 2) {
        return 0;
    }
    using enum Kind;
    const auto kind = static_cast<Kind>(input[0] % 9);
    const int sizeOnly = input[1] & 1;
    const int parameter = input[1] >> 1;
    const std::vector<std::uint8_t> content(input + 2, input + size);
    const std::string file = folder + "/file";
    const std::string path = folder + "/input";

    std::uint64_t expectedSize = content.size();
    OddReads fileOps;
    switch (kind) {
        case Regular:
        case FailingRead:
        case ShortReads:
            fuzzing::WriteFileBytes(path, content.data(), content.size());
            fileOps.failRead = kind == FailingRead ? parameter % 3 : -1;
            fileOps.maxRead = kind == ShortReads ? 1 + parameter : fileOps.maxRead;
            break;
        case Empty:
            fuzzing::WriteFileBytes(path, nullptr, 0);
            expectedSize = 0;
            break;
        case Fifo:
            mkfifo(path.c_str(), 0644);
            expectedSize = 0;
            break;
        case Folder:
            mkdir(path.c_str(), 0755);
            expectedSize = 0;
            break;
        case LinkToFile:
            fuzzing::WriteFileBytes(file, content.data(), content.size());
            symlink(file.c_str(), path.c_str());
            break;
        case DanglingLink:
            symlink((folder + "/nowhere").c_str(), path.c_str());
            expectedSize = 0;
            break;
        case Sparse:
            // Past what one symbol holds, up to beyond 32 bits; no block is written.
            expectedSize = parameter & 1 ? (std::uint64_t{5} << 30) + parameter
                                         : largestSymbolInput + 1 + parameter * 97;
            fuzzing::WriteFileBytes(path, content.data(), content.size());
            if (truncate(path.c_str(), static_cast<off_t>(expectedSize)) != 0) {
                std::abort();
            }
            break;
    }

    GenerateSettings settings;
    constexpr std::uint32_t untouched = 0xC0FFEE;
    settings.inputLength = untouched;
    const std::uint64_t got = LoadInputFile(path, sizeOnly, settings, fileOps);

    if (got != expectedSize) {
        Fail("the size returned is not the file's", kind);
    }
    const bool readsFail = kind == FailingRead && !content.empty() && fileOps.failRead == 0;
    const bool buffered = sizeOnly == 0 && expectedSize > 0 && expectedSize <= largestSymbolInput &&
                          kind != Sparse && !readsFail;
    if (buffered != (settings.inputData != nullptr)) {
        Fail(buffered ? "no buffer for a readable file" : "a buffer where none belongs", kind);
    }
    if (buffered) {
        // A failure planned for a later read is never reached: one read brings the whole file.
        if (settings.inputLength != content.size() ||
            !std::equal(content.begin(), content.end(), settings.inputData)) {
            Fail("the buffer does not hold the file's bytes", kind);
        }
    } else if (settings.inputLength != untouched) {
        Fail("inputLength changed without a buffer", kind);
    }
    FreeInputData(settings);

    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
    std::filesystem::remove(file, ignored);
    return 0;
}
