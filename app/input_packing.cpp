#include "input_packing.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>

#include "file_size_limit.h"
#include "generate_settings.h"
#include "input_file.h"
#include "load_input_file.h"
#include "module_loader.h"
#include "translated_text.h"
#include "unlha.h"

namespace {

// The archiver module, loaded by the library name the program has always used.
constexpr ModuleName archiverModule{"unlha32.dll", MarkedForTranslation("archiver module")};
constexpr const char* archiverModuleFile = "unlha32.so";
constexpr unsigned long archiverOutputSize = 128;

constexpr const char* tooLargePackedText =
    MarkedForTranslation("Even packed into an LZH archive it does not fit");
constexpr const char* quoteInPathText =
    MarkedForTranslation("A path holding \" cannot be written into the archiver's command line");

// The archiver module's own words for a failure, which begin its output text
// (the system's reason may follow after ": "): given to the user in the
// user's language.
constexpr const char* archiverMessages[] = {
    MarkedForTranslation("cannot read the file"),
    MarkedForTranslation("cannot write the archive"),
    MarkedForTranslation("file too large"),
    MarkedForTranslation("archive already exists"),
    MarkedForTranslation("archive larger than the file-size limit"),
    MarkedForTranslation("bad command line"),
    MarkedForTranslation("unknown command"),
    MarkedForTranslation("unknown switch"),
};

std::string TranslatedArchiverOutput(const char* output) {
    std::string text = output;
    for (const char* message : archiverMessages) {
        const std::size_t length = std::strlen(message);
        if (text.compare(0, length, message) == 0 &&
            (text.size() == length || text.compare(length, 2, ": ") == 0)) {
            return Translated(message) + text.substr(length);
        }
    }
    return text;
}

// The archive's name: the current time in seconds since 1970 (UTC), "%lu.lzh".
// The folder is the caller's own and new, so the name is free.
std::string ArchivePathIn(const std::string& folder) {
    char name[32];
    std::snprintf(name, sizeof name, "%lu.lzh", static_cast<unsigned long>(std::time(nullptr)));
    return folder + "/" + name;
}

// The most the archiver may write for an archive of up to `largestArchive`
// bytes. It writes the compressed stream first and falls back to a stored
// copy only at the end when that is smaller, so an archive that ends up
// fitting may pass through a larger stream, but only for an input that fits
// stored, no larger than largestArchive. A stream holds a byte in at most 16
// bits (the longest code) plus its tables, so for such an input twice the size
// and 4 KiB never refuse an archive that would fit; a larger input can fit
// only compressed, so its stream may not pass largestArchive at all.
std::uint64_t ArchiveWriteLimit(const std::string& inputPath, std::uint64_t largestArchive) {
    InputFile input;
    if (input.Open(inputPath.c_str()) && input.Size() > largestArchive) {
        return largestArchive;
    }
    return 2 * largestArchive + 4096;
}

// What each of the module's answers means to the command.
GenerateStatus StatusFor(int result, bool ourLimit) {
    switch (result) {
        case UnlhaOk:
            return GenerateStatus::Ok;
        case UnlhaInputTooLarge:
            return GenerateStatus::CapacityExceeded;
        case UnlhaArchiveTooLarge:
            // Beyond the limit set for the call: too large for any symbol.
            // Beyond a lower one the user set: a write that failed.
            return ourLimit ? GenerateStatus::CapacityExceeded : GenerateStatus::SaveFailed;
        case UnlhaArchiveExists:
        case UnlhaWriteFailed:
            return GenerateStatus::SaveFailed;
        default:
            return GenerateStatus::InputUnreadable;  // unreadable input, no memory, or a line it
                                                     // refused
    }
}

}  // namespace

GenerateStatus PackInputFile(const std::string& inputPath, const std::string& folder,
                             std::string& archivePath, FailureCause& cause) {
    return PackInputFile(inputPath, folder, archivePath, cause, largestSymbolInput);
}

GenerateStatus PackInputFile(const std::string& inputPath, const std::string& folder,
                             std::string& archivePath, FailureCause& cause,
                             std::uint64_t largestArchive) {
    archivePath.clear();
    LoadedModule archiver;
    auto* const unlha =
        archiver.Load(archiverModule) ? archiver.Find<decltype(Unlha)>("Unlha") : nullptr;
    if (unlha == nullptr) {
        cause = archiver.Unavailable(archiverModule);
        // There, but no room to map it; or the process may open no more files, so that
        // nothing can be written either.
        return cause.error == ENOMEM   ? GenerateStatus::InputUnreadable
               : cause.error == EMFILE ? GenerateStatus::SaveFailed
                                       : GenerateStatus::ArchiverUnavailable;
    }

    // The command line quotes both paths and has no escape, so a path with a
    // double quote would be cut short and could name other files: it never
    // reaches the archiver.
    if (inputPath.empty() || inputPath.find('"') != std::string::npos) {
        cause.RecordText(inputPath, quoteInPathText);
        return GenerateStatus::InputUnreadable;
    }
    const std::string archive = ArchivePathIn(folder);
    if (folder.empty() || archive.find('"') != std::string::npos) {
        cause.RecordText(folder, quoteInPathText);
        return GenerateStatus::SaveFailed;
    }

    const std::string commandLine = "a -a1 -ji0 \"" + archive + "\" \"" + inputPath + "\"";
    char output[archiverOutputSize] = {};
    int result = UnlhaOutOfMemory;
    bool ourLimit = false;
    {
        // An archive larger than a symbol holds is of no use, so the archiver
        // may write little or nothing more: its write fails there and the
        // packing stops.
        const FileSizeLimit limit(ArchiveWriteLimit(inputPath, largestArchive));
        ourLimit = limit.Lowered();
        result = unlha(nullptr, commandLine.c_str(), output, archiverOutputSize);
    }
    archiver.Release();

    const GenerateStatus status = StatusFor(result, ourLimit);
    if (status == GenerateStatus::CapacityExceeded) {
        cause.RecordText(inputPath, tooLargePackedText);
        return status;
    }
    if (status != GenerateStatus::Ok) {
        if (result == UnlhaOutOfMemory) {
            cause.Record(archiverModuleFile, ENOMEM);  // inside the packing, not the input
        } else {
            cause.RecordText(status == GenerateStatus::InputUnreadable ? inputPath : archive,
                             TranslatedArchiverOutput(output).c_str());
        }
        return status;
    }
    archivePath = archive;
    return GenerateStatus::Ok;
}
