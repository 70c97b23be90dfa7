/*
 * Carries out a --split run: it builds the request, has EncodeSet write the files, and reports the
 * outcome. EncodeReport is the state that ties the steps together: EncodeSet fills it, and the
 * failure reports, the verification and the JSON all read from it. Its file list is ordered as
 * data symbols, recovery symbols, then sheet pages, and the code here finds each kind by position
 * alone. Verification comes before any success output, so a run that fails it prints neither the
 * closing message nor the JSON object.
 */
#include "split_generate.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "encode_command.h"
#include "encode_options.h"
#include "generate_settings.h"
#include "json_writer.h"
#include "restore_route.h"
#include "symbol_set.h"
#include "translated_text.h"
#include "verify_command.h"

namespace {

// A failure to read or pack the input: the closing message, then its cause, or the figures of
// what a set holds and what packing would do.
int ReportInputFailure(const CliOptions& options, const EncodeRequest& request,
                       const CommandResult& result, const EncodeReport& report) {
    std::fprintf(stderr, "%s\n",
                 TranslatedClosingMessage(ClosingStatusOf(result.status), 0).c_str());
    // The cases exclude each other and their order matters. A copy that is too large is explained
    // on its own; a capacity failure with no known cause gets the figures and a hint; otherwise a
    // known cause is printed. If none applies, the closing message stands alone.
    if (report.copyTooLarge) {
        PrintCopyTooLarge(report);
    } else if (result.status == ExitStatus::CapacityExceeded && !result.cause.Known()) {
        PackingOutlook outlook = PackingOutlook::Unknown;
        std::uint64_t packedSize = 0;
        bool packingPossible = true;
        // When the input was already packed, the hint must not suggest packing, so the outlook
        // says Packed and the packed size stays 0. Otherwise the figures come from the report's
        // packing trial, and remain Unknown if it has none.
        if (options.lhaPacking) {
            outlook = PackingOutlook::Packed;
        } else if (report.packing) {
            outlook = report.packing->outlook;
            packedSize = report.packing->packedSize;
            packingPossible = report.packing->possible;
        }
        // Without a known size, encodedSize is only the point the input went past, not its length,
        // so that is said before the hint uses the number.
        if (!report.sizeKnown) {
            const auto size = static_cast<unsigned long long>(report.encodedSize);
            if (options.inputPath == standardStream) {
                std::fprintf(
                    stderr, Translated("vantrel-cli: standard input went past %llu bytes\n"), size);
            } else {
                std::fprintf(stderr, Translated("vantrel-cli: %s went past %llu bytes\n"),
                             options.inputPath.c_str(), size);
            }
        }
        std::fprintf(stderr, "%s\n",
                     SplitCapacityHint(report.encodedSize, options.level, outlook, packedSize,
                                       request.limits, packingPossible)
                         .c_str());
    } else if (result.cause.Known()) {
        PrintCauseLines(options, result.cause, report);
    }
    return ExitCode(result.status);
}

// A failure to write the set or its sheet.
int ReportWriteFailure(const CliOptions& options, const CommandResult& result,
                       const EncodeReport& report) {
    std::fprintf(stderr, "%s\n", TranslatedClosingMessage(GenerateStatus::SaveFailed, 0).c_str());
    // A missing module is told by its cause alone and returns here, before the remark about
    // replaced files.
    if (result.status == ExitStatus::ModuleUnavailable) {
        std::fprintf(stderr, "vantrel-cli: %s\n", result.cause.Describe().c_str());
        return ExitCode(result.status);
    }
    // The files renamed into place before a rename failed stay in place.
    PrintCauseLines(options, result.cause, report,
                    report.placed == 0 ? Translated(" (no file was replaced)") : "");
    return ExitCode(result.status);
}

// --verify: the symbols' files read back and restored as --restore would, to the input (the
// input file itself when it was packed); the recovery symbols' files read back to their bytes.
int VerifySet(const CliOptions& options, const EncodeRequest& request, const EncodeReport& report) {
    // With 3 data symbols, 2 recovery symbols and a one-page sheet, the files at 0 to 2 are data,
    // 3 and 4 recovery, and 5 the sheet, which is not read back. The slices rely on the list
    // holding at least total plus recovery entries.
    const auto firstRecovery = report.files.begin() + report.total;
    const std::vector<std::string> symbols(report.files.begin(), firstRecovery);
    const int status = ReportVerification(VerifySymbolFiles(
        symbols, options.lhaPacking ? report.original : report.encoded, options.lhaPacking));
    // Recovery files are checked only once the data symbols have passed, so the first failure
    // decides the status.
    if (status != ExitCode(GenerateStatus::Ok) || report.recovery == 0) {
        return status;
    }
    const std::vector<std::string> recovery(firstRecovery, firstRecovery + report.recovery);
    // The expected recovery bytes are computed anew from the encoded bytes. The plan has to be
    // made with the same level, version and limits as the request, or its rows would not
    // correspond to the files written. Only a pointer is handed on, so the plan must be made for
    // exactly these bytes.
    const SplitPlan plan =
        PlanSplit(report.encoded.size(), options.level, options.version, request.limits);
    return ReportVerification(
        VerifyRecoveryFiles(recovery, RecoverySymbolsOf(plan, report.encoded.data())));
}

// Returns 0 when the file cannot be examined, so in the JSON such a file looks the same as an
// empty one.
std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<std::uint64_t>(info.st_size) : 0;
}

// The one JSON object of a --split run: the set and every file written, the
// symbols in their order (data members, then recovery symbols), then the
// sheet's pages.
void PrintSplitJson(const CliOptions& options, const EncodeReport& report) {
    JsonWriter json;
    json.BeginObject();
    json.Member("mode", "split");
    // A constant, because this is reached only after encoding, and verification if asked for, have
    // succeeded.
    json.Member("status", 0);
    json.Member("input", options.inputPath);
    json.Member("type", NameOf(options.type).name);
    json.Member("level", std::string(1, levelLetters[options.level]));
    json.Member("version", report.version);
    json.Member("symbols", report.total);
    json.Member("recovery", report.recovery);
    json.Member("packed", options.lhaPacking);
    json.Member("inputSize", report.inputSize);
    json.Member("encodedSize", report.encodedSize);
    json.Key("files");
    json.BeginArray();
    const std::size_t symbols = static_cast<std::size_t>(report.total + report.recovery);
    for (std::size_t i = 0; i < report.files.size(); ++i) {
        const std::string& file = report.files[i];
        json.BeginObject();
        json.Member("path", file);
        // Positions start at 1 and start again for the recovery symbols. With 3 data symbols,
        // index 2 is symbol 3 and index 4 is recovery 4 - 3 + 1 = 2. Sheet pages come after both
        // and get no position.
        const bool symbol = i < symbols;
        const bool recovery = symbol && i >= static_cast<std::size_t>(report.total);
        json.Member("kind", !symbol ? "sheet" : recovery ? "recovery" : "symbol");
        if (symbol) {
            json.Member("position",
                        static_cast<int>(recovery ? i - static_cast<std::size_t>(report.total) + 1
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

int GenerateSplit(const CliOptions& options) {
    const EncodeRequest request = EncodeRequestFor(options, SetOutputPathFor(options));
    EncodeReport report;
    const CommandResult result = EncodeSet(request, report);
    if (!result.Ok()) {
        // inputRead tells the two kinds of failure apart: once the input has been read, what
        // failed is the writing.
        return report.inputRead ? ReportWriteFailure(options, result, report)
                                : ReportInputFailure(options, request, result, report);
    }
    if (options.verify) {
        const int status = VerifySet(options, request, report);
        if (status != ExitCode(GenerateStatus::Ok)) {
            return status;
        }
    }
    // JSON takes precedence over quiet, so --json still prints its object when both are given.
    if (options.json) {
        PrintSplitJson(options, report);
    } else if (!options.quiet) {
        std::printf("%s\n", TranslatedClosingMessage(GenerateStatus::Ok, report.version).c_str());
        // A single symbol without a sheet reports exactly as a run without --split.
        if (report.total > 1 || report.recovery > 0 || !request.sheetPath.empty()) {
            for (const std::string& file : report.files) {
                std::printf("%s\n", file.c_str());
            }
        }
    }
    return ExitCode(GenerateStatus::Ok);
}
