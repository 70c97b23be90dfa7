#include "split_generate.h"

#include <errno.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <vector>

#include "deferred_library.h"
#include "file_ops.h"
#include "generate_settings.h"
#include "input_packing.h"
#include "input_stream.h"
#include "json_writer.h"
#include "member_extraction.h"
#include "private_folder.h"
#include "restore_module.h"
#include "split_command.h"
#include "stream_input.h"
#include "symbol_bitmap.h"
#include "symbol_check.h"
#include "symbol_encoder.h"
#include "translated_text.h"
#include "whole_file.h"

namespace {

constexpr int exitUnavailable = 69;  // EX_UNAVAILABLE: the sheet module cannot be loaded

// Packing is tried for the hint only on inputs a set could plausibly hold once packed.
constexpr std::uint64_t largestTrialPacking = 16u << 20;

struct Message {
    GenerateStatus status = GenerateStatus::Ok;
    std::vector<std::uint8_t> bytes;
    std::uint64_t size = 0;  // of the input (of the archive when packed), also when too large
    bool sizeKnown = true;   // false for a stream that went on past the limit
    std::string cause;       // why the input could not be read
    std::string causeLine;   // the whole cause with its path, when not the input's
};

std::uint64_t SizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

Message ReadMessage(const std::string& path, std::uint64_t limit) {
    Message message;
    const bool stream = path != standardStream && IsStreamPath(path.c_str());
    if (stream ? InputStream(path).ReadAll(limit, message.bytes)
               : ReadWholeFile(path, limit, message.bytes)) {
        message.size = message.bytes.size();
        if (message.bytes.empty()) {
            message.status = GenerateStatus::InputUnreadable;
            message.cause = Translated("The file is empty");
        }
        return message;
    }
    if (errno == EFBIG) {
        message.status = GenerateStatus::CapacityExceeded;
        message.sizeKnown = path != standardStream && !stream;
        message.size = message.sizeKnown ? SizeOf(path) : limit;
        return message;
    }
    message.status = GenerateStatus::InputUnreadable;
    message.cause = errno == 0 ? Translated("Not a regular file") : std::strerror(errno);
    return message;
}

// The input, or the LZH archive of it; the archive is deleted again whatever happens.
// The set's largest version and recovery symbols: as given, else a sheet's defaults (its
// largest version never below -v), else none of either.
SetLimits LimitsFor(const CliOptions& options) {
    const bool sheet = !options.sheetPath.empty();
    SetLimits limits;
    limits.recovery = options.recovery >= 0 ? options.recovery : sheet ? sheetRecovery : 0;
    limits.maxVersion = options.maxVersion > 0 ? options.maxVersion
                        : sheet                ? std::max(sheetMaxVersion, options.version)
                                               : 40;
    return limits;
}

Message LoadMessage(const CliOptions& options) {
    const std::uint64_t limit = LargestSetInput(options.level, LimitsFor(options));
    if (options.textGiven) {
        Message message;
        message.bytes.assign(options.text.begin(), options.text.end());
        message.size = message.bytes.size();
        if (message.bytes.empty()) {
            message.status = GenerateStatus::InputUnreadable;
            message.cause = Translated("the input is empty");
        } else if (message.size > limit) {
            message.status = GenerateStatus::CapacityExceeded;
        }
        return message;
    }
    if (!options.lhaPacking) {
        return ReadMessage(options.inputPath, limit);
    }
    // A streamed input to be packed has been copied to a file before the set is planned.
    // The archive lives in a private folder, removed with it at the end.
    Message message;
    PrivateFolder folder;
    FailureCause cause;
    std::string archivePath;
    message.status = folder.Create(cause) ? PackInputFile(options.inputPath, folder.heldPath(),
                                                          archivePath, cause, limit)
                                          : GenerateStatus::SaveFailed;
    if (message.status != GenerateStatus::Ok) {
        message.cause = cause.Reason();
        FailureCause shown = cause;
        shown.path = folder.Shown(cause.path);
        message.causeLine = shown.Describe();
        return message;
    }
    message = ReadMessage(archivePath, limit);
    if (!message.cause.empty()) {
        message.causeLine = folder.Shown(archivePath) + ": " + message.cause;
    }
    return message;
}

// For the hint: what packing would make of an input too large for a set.
PackingOutlook TryPacking(const CliOptions& options, std::uint64_t inputSize,
                          std::uint64_t& packedSize) {
    if (options.lhaPacking) {
        return PackingOutlook::Packed;
    }
    if (options.inputPath == standardStream || inputSize > largestTrialPacking) {
        return PackingOutlook::Unknown;
    }
    PrivateFolder folder;
    FailureCause cause;
    std::string archivePath;
    if (!folder.Create(cause)) {
        return PackingOutlook::Unknown;
    }
    // An archive larger than a set holds stops the packing there.
    const SetLimits limits = LimitsFor(options);
    const GenerateStatus packed = PackInputFile(options.inputPath, folder.heldPath(), archivePath,
                                                cause, LargestSetInput(options.level, limits));
    if (packed == GenerateStatus::CapacityExceeded) {
        return PackingOutlook::WouldNotFit;
    }
    if (packed != GenerateStatus::Ok) {
        return PackingOutlook::Unknown;
    }
    packedSize = SizeOf(archivePath);
    return packedSize <= LargestSetInput(options.level, limits) ? PackingOutlook::WouldFit
                                                                : PackingOutlook::WouldNotFit;
}

// The sheet's date: now, or SOURCE_DATE_EPOCH's when it is set, so that a sheet can be made
// again byte for byte.
std::time_t SheetDate() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        errno = 0;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (errno == 0 && *end == '\0' && seconds >= 0) {
            return static_cast<std::time_t>(seconds);
        }
    }
    return std::time(nullptr);
}

// The file's name as the sheet shows it.
std::string ShownName(const CliOptions& options) {
    if (options.inputPath == standardStream) {
        return options.memberName.empty() ? std::string(Translated("(standard input)"))
                                          : options.memberName;
    }
    const std::size_t slash = options.inputPath.rfind('/');
    return slash == std::string::npos ? options.inputPath : options.inputPath.substr(slash + 1);
}

SymbolImageWriter ImageWriterFor(const CliOptions& options) {
    ImageLayout layout;
    layout.moduleSize = options.moduleSize;
    layout.margin = options.margin;
    layout.dpi = options.dpi;
    const ImageType type = options.type;
    return [type, layout](const SymbolEncoder& symbol, const char* path, FileOps& fileOps) {
        FailureCause cause;
        if (WriteEncodedSymbol(symbol, type, layout, path, fileOps, &cause)) {
            return true;
        }
        errno = cause.error != 0 ? cause.error : EIO;  // the failing call's, not a clean-up's
        return false;
    };
}

int ReportFailure(const CliOptions& options, const Message& message) {
    std::fprintf(stderr, "%s\n", TranslatedClosingMessage(message.status, 0).c_str());
    if (message.status == GenerateStatus::CapacityExceeded && message.cause.empty()) {
        std::uint64_t packedSize = 0;
        const PackingOutlook outlook = TryPacking(options, message.size, packedSize);
        if (!message.sizeKnown) {
            const auto size = static_cast<unsigned long long>(message.size);
            if (options.inputPath == standardStream) {
                std::fprintf(
                    stderr, Translated("vantrel-cli: standard input went past %llu bytes\n"), size);
            } else {
                std::fprintf(stderr, Translated("vantrel-cli: %s went past %llu bytes\n"),
                             options.inputPath.c_str(), size);
            }
        }
        std::fprintf(
            stderr, "%s\n",
            SplitCapacityHint(message.size, options.level, outlook, packedSize, LimitsFor(options))
                .c_str());
    } else if (!message.cause.empty()) {
        const std::string line = message.causeLine.empty()
                                     ? options.inputPath + ": " + message.cause
                                     : message.causeLine;
        std::fprintf(stderr, "vantrel-cli: %s\n", line.c_str());
    }
    return ExitCode(message.status);
}

// --verify: the symbols' files read back and restored as --restore would, to the input (the
// input file itself when it was packed); the recovery symbols' files read back to their bytes.
int VerifySet(const CliOptions& options, const std::vector<std::uint8_t>& encoded,
              const SplitOutcome& outcome) {
    const auto firstRecovery = outcome.files.begin() + outcome.total;
    const std::vector<std::string> symbols(outcome.files.begin(), firstRecovery);
    std::vector<std::uint8_t> input;
    if (options.lhaPacking && !ReadWholeFile(options.inputPath, maxMemberBytes, input)) {
        input.clear();
    }
    const int status = ReportSymbolCheck(
        CheckSymbolSetFiles(symbols, options.lhaPacking ? input : encoded, options.lhaPacking),
        symbols.front());
    if (status != ExitCode(GenerateStatus::Ok) || outcome.recovery == 0) {
        return status;
    }
    const std::vector<std::string> recovery(firstRecovery, firstRecovery + outcome.recovery);
    const SplitPlan plan =
        PlanSplit(encoded.size(), options.level, options.version, LimitsFor(options));
    return ReportSymbolCheck(CheckRecoveryFiles(recovery, RecoverySymbolsOf(plan, encoded.data())),
                             recovery.front());
}

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The one JSON object of a --split run: the set and every file written, the
// symbols in their order (data members, then recovery symbols), then the
// sheet's pages.
void PrintSplitJson(const CliOptions& options, const SplitRequest& request, const Message& message,
                    const SplitOutcome& outcome) {
    JsonWriter json;
    json.BeginObject();
    json.Member("mode", "split");
    json.Member("status", 0);
    json.Member("input", options.textGiven ? std::string(standardStream) : options.inputPath);
    json.Member("type", NameOf(options.type).name);
    json.Member("level", std::string(1, levelLetters[options.level]));
    json.Member("version", outcome.version);
    json.Member("symbols", outcome.total);
    json.Member("recovery", outcome.recovery);
    json.Member("packed", options.lhaPacking);
    json.Member("inputSize", static_cast<std::uint64_t>(request.fileSize));
    json.Member("encodedSize", static_cast<std::uint64_t>(message.bytes.size()));
    json.Key("files");
    json.BeginArray();
    const std::size_t symbols = static_cast<std::size_t>(outcome.total + outcome.recovery);
    for (std::size_t i = 0; i < outcome.files.size(); ++i) {
        const std::string& file = outcome.files[i];
        json.BeginObject();
        json.Member("path", file);
        const bool symbol = i < symbols;
        const bool recovery = symbol && i >= static_cast<std::size_t>(outcome.total);
        json.Member("kind", !symbol ? "sheet" : recovery ? "recovery" : "symbol");
        if (symbol) {
            json.Member("position",
                        static_cast<int>(recovery ? i - static_cast<std::size_t>(outcome.total) + 1
                                                  : i + 1));
        }
        json.Member("size", FileSizeOf(file));
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
}

}  // namespace

int GenerateSplit(const CliOptions& options, const std::optional<FileIdentity>& input) {
    const Message message = LoadMessage(options);
    if (message.status != GenerateStatus::Ok) {
        return ReportFailure(options, message);
    }

    SplitRequest request;
    request.level = options.level;
    request.minVersion = options.version;
    request.maskPattern = options.maskPattern;
    request.limits = LimitsFor(options);
    request.outputPath = SetOutputPathFor(options);
    request.writeImage = ImageWriterFor(options);
    request.sheetPath = options.sheetPath;
    SheetFormatFor(options.sheetPath, request.sheetFormat);
    request.paper = options.paper;
    request.fileName = ShownName(options);
    if (input) {
        request.inputs.push_back(*input);
    }
    request.packed = options.lhaPacking;
    request.fileSize = options.lhaPacking && options.inputPath != standardStream
                           ? SizeOf(options.inputPath)
                           : message.bytes.size();

    if (!request.sheetPath.empty()) {
        request.sheetFacts.created = SheetDate();
        request.sheetFacts.note = options.note;
        if (options.lhaPacking &&
            !ReadWholeFile(options.inputPath, maxMemberBytes, request.original)) {
            request.original.clear();  // the sheet then shows the digest of no bytes
        }
    }

    const SplitOutcome outcome = RunSplitCommand(message.bytes, request, SystemFileOps());
    if (outcome.sheetModuleMissing) {
        std::fprintf(stderr, "%s\n",
                     TranslatedClosingMessage(GenerateStatus::SaveFailed, 0).c_str());
        std::fprintf(stderr, "vantrel-cli: %s\n", outcome.cause.Describe().c_str());
        return exitUnavailable;
    }
    if (outcome.status != GenerateStatus::Ok) {
        std::fprintf(stderr, "%s\n", TranslatedClosingMessage(outcome.status, 0).c_str());
        if (outcome.status == GenerateStatus::SaveFailed) {
            // The files renamed into place before a rename failed stay in place.
            std::fprintf(stderr, "vantrel-cli: %s%s\n", outcome.cause.Describe().c_str(),
                         outcome.placed == 0 ? Translated(" (no file was replaced)") : "");
            if (outcome.cause.error == ELIBACC && *DeferredLibraryFailure() != '\0') {
                std::fprintf(stderr, "vantrel-cli: %s\n", DeferredLibraryFailure());
            }
        }
        return ExitCode(outcome.status);
    }
    if (options.verify) {
        const int status = VerifySet(options, message.bytes, outcome);
        if (status != ExitCode(GenerateStatus::Ok)) {
            return status;
        }
    }
    if (options.json) {
        PrintSplitJson(options, request, message, outcome);
    } else if (!options.quiet) {
        std::printf("%s\n", TranslatedClosingMessage(GenerateStatus::Ok, outcome.version).c_str());
        // A single symbol without a sheet reports exactly as a run without --split.
        if (outcome.total > 1 || outcome.recovery > 0 || !request.sheetPath.empty()) {
            for (const std::string& file : outcome.files) {
                std::printf("%s\n", file.c_str());
            }
        }
    }
    return ExitCode(GenerateStatus::Ok);
}
