/*
 * Reads a file or standard input into memory, refusing more than `limit` bytes.
 */
#include "whole_file.h"

#include <errno.h>

#include "input_file.h"
#include "input_stream.h"

bool ReadWholeFile(const std::string& path, std::uint64_t limit, std::vector<std::uint8_t>& bytes) {
    bytes.clear();
    if (path == "-") {
        return InputStream(path).ReadAll(limit, bytes);
    }
    InputFile file;
    // Cleared so that an earlier call's error is not taken for this one's.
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
    // Drops the unused tail when fewer bytes arrived than Size() announced.
    bytes.resize(static_cast<std::size_t>(got));
    return true;
}
