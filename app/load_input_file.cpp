#include "load_input_file.h"

#include <cstdlib>
#include <cstring>

#include "input_file.h"

std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings) {
    return LoadInputFile(path, sizeOnly, settings, SystemFileOps());
}

std::uint64_t LoadInputFile(const std::string& path, int sizeOnly, GenerateSettings& settings,
                            FileOps& fileOps) {
    InputFile file(fileOps);
    if (!file.Open(path.c_str())) {
        return 0;
    }
    const std::uint64_t size = file.Size();
    if (sizeOnly != 0 || size == 0 || size > largestSymbolInput) {
        return size;
    }

    const auto length = static_cast<std::size_t>(size);
    auto* buffer = static_cast<std::uint8_t*>(std::calloc(length, 1));
    if (buffer == nullptr) {
        settings.inputData = nullptr;
        return size;
    }
    const std::int64_t got = file.ReadAll(buffer, length);
    if (got <= 0) {
        std::free(buffer);
        settings.inputData = nullptr;
        return size;
    }
    settings.inputData = buffer;
    settings.inputLength = static_cast<std::uint32_t>(got);
    return size;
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
