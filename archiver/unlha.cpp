#include "unlha.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "archive_writer.h"
#include "command_line.h"

namespace {

// The default serves UnlhaOutOfMemory and any unlisted value, so the result is never null.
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
        case UnlhaArchiveTooLarge:
            return "archive larger than the file-size limit";
        default:
            return "out of memory";
    }
}

// The message, and after it the system's reason when a call failed.
void PutMessage(char* output, unsigned long outputSize, const char* message, int error) {
    if (output == nullptr || outputSize == 0) {
        return;
    }
    std::snprintf(output, outputSize, error != 0 ? "%s: %s" : "%s", message,
                  error != 0 ? std::strerror(error) : "");
}

int Run(const char* commandLine, int& error) {
    ArchiverCommand command;
    const int parsed = ParseCommandLine(commandLine, command);
    if (parsed != UnlhaOk) {
        return parsed;
    }
    return WriteArchive(command.archivePath, command.inputPath, error);
}

}  // namespace

extern "C" __attribute__((visibility("default"))) int Unlha(void* /*window*/,
                                                            const char* commandLine, char* output,
                                                            unsigned long outputSize) {
    int result = UnlhaOutOfMemory;
    int error = 0;
    try {
        result = Run(commandLine, error);
    } catch (...) {
        // Only allocation can throw here; nothing may cross into the caller.
        result = UnlhaOutOfMemory;
        // The call may have set this before the throw; clearing it keeps an unrelated reason from
        // following "out of memory".
        error = 0;
    }
    PutMessage(output, outputSize, MessageFor(result), error);
    return result;
}
