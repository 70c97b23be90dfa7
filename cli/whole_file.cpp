#include "whole_file.h"

#include <errno.h>
#include <unistd.h>

#include "input_file.h"

namespace {

// A pipe tells no size beforehand: read in blocks until it ends.
bool ReadStandardInput(std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    std::uint8_t block[65536];
    for (;;) {
        const ssize_t got = read(STDIN_FILENO, block, sizeof block);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            return false;
        }
        if (got == 0) {
            return true;
        }
        if (bytes.size() + static_cast<std::size_t>(got) > limit) {
            errno = EFBIG;
            return false;
        }
        bytes.insert(bytes.end(), block, block + got);
    }
}

}  // namespace

bool ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (path == "-") {
        return ReadStandardInput(limit, bytes);
    }
    InputFile file;
    errno = 0;
    if (!file.Open(path.c_str())) {
        return false;  // errno stays 0 for a folder, FIFO or device
    }
    if (file.Size() > limit) {
        errno = EFBIG;
        return false;
    }
    bytes.resize(file.Size());
    const std::int64_t got = file.ReadAll(bytes.data(), bytes.size());
    if (got < 0) {
        return false;
    }
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}
