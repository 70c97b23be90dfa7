/*
 * Loads a regular file's bytes into a buffer held by the settings. The LoadInputFile overloads
 * lead to one that opens the file and either returns its size or goes on to LoadOpenInput, which
 * reads through ReadOpenInput and copies with LoadInputBytes. The returned size can be nonzero on
 * failure, so success shows in a non-null inputData instead. The buffer comes from malloc and goes
 * back through FreeInputData.
 */
#include "load_input_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <new>

#include "input_file.h"

std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings) {
    return LoadInputFile(path, sizeOnly, settings, SystemFileOps());
}

std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings,
                            FileOps& fileOps) {
    FailureCause ignored;
    return LoadInputFile(path, sizeOnly, settings, fileOps, ignored);
}

std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings,
                            FileOps& fileOps, FailureCause& cause) {
    InputFile file(fileOps);
    if (!file.Open(path.c_str(), &cause)) {
        if (file.NotRegular()) {
            cause.RecordText(path, notARegularFileText);
        }
        return 0;
    }
    // Asking for the size alone leaves the settings untouched.
    if (sizeOnly != 0) {
        return file.Size();
    }
    return LoadOpenInput(file, path, settings, cause);
}

std::uint64_t ReadOpenInput(InputFile& file, const std::string& path, std::uint64_t limit,
                            std::vector<std::uint8_t>& bytes, FailureCause& cause) {
    bytes.clear();
    // A file that says it fits is read up to that size, so one that grows
    // meanwhile is taken as it was. Any other is read one byte past the limit:
    // a pseudo-file (sysfs, procfs) may say 4096 or 0 and hold 30 bytes, and a
    // file that has more is too large whatever it says.
    const std::uint64_t reported = file.Size();
    // With a limit of 3000, a reported 500 asks for 500 bytes, while a reported 0 or 4096 asks for
    // 3001.
    const std::size_t capacity = reported > 0 && reported <= limit
                                     ? static_cast<std::size_t>(reported)
                                     : static_cast<std::size_t>(limit + 1);
    try {
        bytes.resize(capacity);
    } catch (const std::bad_alloc&) {
        cause.Record(path, ENOMEM);
        return reported;
    }
    const std::int64_t got = file.ReadAll(bytes.data(), capacity);
    if (got < 0) {
        cause.Record(path, errno);
    }
    // An empty vector tells the caller that there is nothing to use, whatever size is returned.
    if (got <= 0 || static_cast<std::uint64_t>(got) > limit) {
        bytes.clear();
        if (got == 0) {
            cause.RecordText(path, emptyInputText);
            return 0;
        }
        // For too long an input the larger size is returned: with 3001 bytes read, a reported 0
        // gives 3001 and a reported 9000 gives 9000. A read error gives the reported size.
        return got > 0 && reported < static_cast<std::uint64_t>(got)
                   ? static_cast<std::uint64_t>(got)
                   : reported;
    }
    bytes.resize(static_cast<std::size_t>(got));
    // What the file held, where its reported size was wrong.
    return reported > limit || reported == 0 ? static_cast<std::uint64_t>(got) : reported;
}

std::uint64_t LoadOpenInput(InputFile& file, const std::string& path, GenerateSettings& settings,
                            FailureCause& cause) {
    std::vector<std::uint8_t> bytes;
    const std::uint64_t size = ReadOpenInput(file, path, largestSymbolInput, bytes, cause);
    // Reset without freeing, so a buffer still held has to be released before this call.
    settings.inputData = nullptr;
    // The bytes are neither empty nor over the limit here, so a null pointer can only mean that
    // malloc failed.
    if (!bytes.empty() && LoadInputBytes(bytes.data(), bytes.size(), settings) != 0 &&
        settings.inputData == nullptr) {
        cause.Record(path, ENOMEM);
    }
    return size;
}

std::uint64_t LoadInputBytes(const std::uint8_t* bytes, std::size_t size,
                             GenerateSettings& settings) {
    // A refused size still comes back as the result and leaves inputData as it was, so a caller
    // that tests the pointer needs it null beforehand.
    if (size == 0 || size > largestSymbolInput) {
        return size;
    }
    settings.inputData = static_cast<std::uint8_t*>(std::malloc(size));
    if (settings.inputData != nullptr) {
        std::memcpy(settings.inputData, bytes, size);
        settings.inputLength = static_cast<std::uint32_t>(size);
    }
    return size;
}

// Harmless with nothing loaded, as free accepts null. inputLength stays as it is: the caller has
// to zero it, or the next RunGenerateCommand stops at its guard.
void FreeInputData(GenerateSettings& settings) {
    std::free(settings.inputData);
    settings.inputData = nullptr;
}
