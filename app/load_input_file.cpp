#include "load_input_file.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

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
        if (file.notRegular()) {
            cause.RecordText(path, notARegularFileText);
        }
        return 0;
    }
    if (sizeOnly != 0) {
        return file.Size();
    }
    return LoadOpenInput(file, path, settings, cause);
}

std::uint64_t LoadOpenInput(InputFile& file, const std::string& path, GenerateSettings& settings,
                            FailureCause& cause) {
    // A file that says it fits is read up to that size, so one that grows
    // meanwhile is taken as it was. Any other is read one byte past what a
    // symbol holds: a pseudo-file (sysfs, procfs) may say 4096 or 0 and hold
    // 30 bytes, and a file that has more is too large whatever it says.
    const std::uint64_t reported = file.Size();
    const std::size_t limit = reported > 0 && reported <= largestSymbolInput
                                  ? static_cast<std::size_t>(reported)
                                  : static_cast<std::size_t>(largestSymbolInput + 1);
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(limit, 1));
    if (buffer == nullptr) {
        cause.Record(path, ENOMEM);
        settings.inputData = nullptr;
        return reported;
    }
    const std::int64_t got = file.ReadAll(buffer, limit);
    if (got < 0) {
        cause.Record(path, errno);
    }
    if (got <= 0 || static_cast<std::uint64_t>(got) > largestSymbolInput) {
        std::free(buffer);
        settings.inputData = nullptr;
        if (got == 0) {
            cause.RecordText(path, emptyInputText);
            return 0;
        }
        return got > 0 && reported < static_cast<std::uint64_t>(got)
                   ? static_cast<std::uint64_t>(got)
                   : reported;
    }
    settings.inputData = buffer;
    settings.inputLength = static_cast<std::uint32_t>(got);
    // What the file held, where its reported size was wrong.
    return reported > largestSymbolInput || reported == 0 ? static_cast<std::uint64_t>(got)
                                                          : reported;
}

std::uint64_t LoadInputBytes(const std::uint8_t* bytes, std::size_t size,
                             GenerateSettings& settings) {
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

void FreeInputData(GenerateSettings& settings) {
    std::free(settings.inputData);
    settings.inputData = nullptr;
}
