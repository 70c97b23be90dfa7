#include "unlha.h"

#include <cstring>
#include <new>

#include "archive_writer.h"
#include "command_line.h"

namespace {

const char* MessageFor(int result) {
    switch (result) {
        case UnlhaOk:
            return "1 file packed";
        case UnlhaBadCommandLine:
            return "bad command line";
        case UnlhaUnknownCommand:
            return "unknown command";
        case UnlhaUnknownSwitch:
            return "unknown switch";
        case UnlhaInputUnreadable:
            return "cannot read the file";
        case UnlhaInputTooLarge:
            return "file too large";
        case UnlhaArchiveExists:
            return "archive already exists";
        case UnlhaWriteFailed:
            return "cannot write the archive";
        default:
            return "out of memory";
    }
}

void PutMessage(char* output, unsigned long outputSize, const char* message) {
    if (output == nullptr || outputSize == 0) {
        return;
    }
    std::size_t length = std::strlen(message);
    if (length > outputSize - 1) {
        length = outputSize - 1;
    }
    std::memcpy(output, message, length);
    output[length] = '\0';
}

int Run(const char* commandLine) {
    lzh::ArchiverCommand command;
    const int parsed = lzh::ParseCommandLine(commandLine, command);
    if (parsed != UnlhaOk) {
        return parsed;
    }
    return lzh::WriteArchive(command.archivePath, command.inputPath);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Unlha(void* /*window*/,
                                                            const char* commandLine, char* output,
                                                            unsigned long outputSize) {
    int result = UnlhaOutOfMemory;
    try {
        result = Run(commandLine);
    } catch (...) {
        // Only allocation can throw here; nothing may cross into the caller.
        result = UnlhaOutOfMemory;
    }
    PutMessage(output, outputSize, MessageFor(result));
    return result;
}
