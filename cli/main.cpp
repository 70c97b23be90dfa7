// vantrel-cli: the generate command of the dialog, run from a shell.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "capacity_hint.h"
#include "cli_options.h"
#include "encode_command.h"
#include "encode_options.h"
#include "file_size_limit.h"
#include "generate_settings.h"
#include "json_writer.h"
#include "memory_reserve.h"
#include "restore_route.h"
#include "split_generate.h"
#include "split_plan.h"
#include "symbol_file_name.h"
#include "translated_text.h"
#include "verify_command.h"

namespace {

// A wrong option or a request that cannot be met; no file is touched.
constexpr int exitUsage = ExitCode(ExitStatus::Usage);

// Whether --verify checks the archive's member against the input: it does
// when the input was packed, whose bytes the core read for the check.
bool ChecksMember(const CliOptions& options) {
    return options.lhaPacking;
}

// The second line of a failure: what it concerns and why.
void PrintCause(const std::string& what, const char* reason) {
    std::fprintf(stderr, "vantrel-cli: %s: %s\n", what.c_str(), reason);
}

// The first line of a failure, exactly as the dialog's message.
// With several inputs, the input each first line is about ("a.txt: "); empty
// for one.
std::string inputLabel;

void PrintClosingMessage(GenerateStatus status) {
    std::fprintf(stderr, "%s%s\n", inputLabel.c_str(), TranslatedClosingMessage(status, 0).c_str());
}

// What would work instead for an input too large for one symbol at the level:
// whether --lha makes it fit (the core packed the input once to tell), and the
// set's plan how many symbols --split takes.
FitOutlook OutlookFor(const CliOptions& options, const EncodeReport& report) {
    FitOutlook outlook;
    outlook.setCapacity = LargestSetInput(options.level);
    if (!report.sizeKnown) {
        return outlook;  // a stream that went on past what a symbol holds
    }
    const SplitPlan plan = PlanSplit(report.encodedSize, options.level, options.version);
    outlook.setSymbols = plan.status == GenerateStatus::Ok ? plan.total : 0;
    if (options.lhaPacking) {
        outlook.packing = PackingOutlook::Packed;
    } else if (report.packing) {
        outlook.packing = report.packing->outlook;
        outlook.packingPossible = report.packing->possible;
        outlook.packedSize = report.packing->packedSize;
    }
    return outlook;
}

// Both lines of a failed run: the closing message, then the cause, or the
// figures of what would fit.
int ReportEncodeFailure(const CliOptions& options, const CommandResult& result,
                        const EncodeReport& report) {
    PrintClosingMessage(ClosingStatusOf(result.status));
    if (report.copyTooLarge) {
        PrintCopyTooLarge(report);
    } else if (result.cause.Known()) {
        // An archive too large for one symbol may still fit a set.
        const std::string remedy =
            result.status == ExitStatus::CapacityExceeded && options.lhaPacking
                ? FormattedText(Translated("; --split --lha holds an archive of up to %u bytes "
                                           "in 16 symbols"),
                                LargestSetInput(options.level))
                : std::string();
        PrintCauseLines(options, result.cause, report, remedy);
    } else if (result.status == ExitStatus::CapacityExceeded) {
        std::fprintf(stderr, "%s\n",
                     CapacityHint(report.encodedSize, options.level, !report.sizeKnown,
                                  OutlookFor(options, report))
                         .c_str());
    }
    return ExitCode(result.status);
}

// What one input gave, for --json and for several inputs' lines.
struct EncodeResult {
    std::string input;   // as given; "-" for standard input and --text
    std::string output;  // "-" for standard output
    int status = ExitCode(GenerateStatus::Ok);
    int version = 0;
    std::uint64_t inputSize = 0;    // the input's bytes
    std::uint64_t encodedSize = 0;  // the bytes the symbol holds (the archive's when packed)
};

std::uint64_t FileSizeOf(const std::string& path) {
    struct stat info {};
    return path != standardStream && stat(path.c_str(), &info) == 0
               ? static_cast<std::uint64_t>(info.st_size)
               : 0;
}

int Generate(const CliOptions& options, EncodeResult& result) {
    result.input = options.inputPath;
    result.output = OutputPathFor(options);
    const bool toStandardOutput = result.output == standardStream;
    // An image's bytes would only garble a terminal, so they are not written
    // to one; the text types are drawn for it.
    if (toStandardOutput && !IsTextType(options.type) && isatty(STDOUT_FILENO) == 1) {
        const std::string_view type = NameOf(options.type).name;
        std::fprintf(stderr,
                     Translated("vantrel-cli: a %.*s image is not written to a terminal: save it "
                                "with -o FILE, or show it with -t UTF8\n"),
                     static_cast<int>(type.size()), type.data());
        return exitUsage;
    }

    EncodeReport report;
    const CommandResult encoded = EncodeSymbol(EncodeRequestFor(options, result.output), report);
    if (!encoded.Ok()) {
        return result.status = ReportEncodeFailure(options, encoded, report);
    }
    if (options.verify) {
        const int status = ReportVerification(VerifySymbolFiles(
            {result.output}, ChecksMember(options) ? report.original : report.encoded,
            ChecksMember(options)));
        if (status != ExitCode(GenerateStatus::Ok)) {
            return status;
        }
    }
    result.version = report.version;
    result.encodedSize = report.encodedSize;
    result.inputSize = report.inputSize;
    // With the image on the standard output the message goes to the
    // standard error, so that the stream holds the image alone; --json's
    // object is the standard output's only line.
    if (!options.quiet && !options.json) {
        std::fprintf(toStandardOutput ? stderr : stdout, "%s%s\n", inputLabel.c_str(),
                     TranslatedClosingMessage(GenerateStatus::Ok, report.version).c_str());
    }
    return ExitCode(GenerateStatus::Ok);
}

// The one JSON object of an encoding run: each input with the file written.
void PrintEncodeJson(const CliOptions& options, const std::vector<EncodeResult>& results,
                     int status) {
    JsonWriter json;
    json.BeginObject();
    json.Member("mode", "encode");
    json.Member("status", status);
    json.Key("files");
    json.BeginArray();
    for (const EncodeResult& result : results) {
        json.BeginObject();
        json.Member("input", result.input);
        json.Member("status", result.status);
        json.Key("output");
        result.status == ExitCode(GenerateStatus::Ok) ? json.String(result.output) : json.Null();
        json.Member("type", NameOf(options.type).name);
        json.Member("level", std::string(1, levelLetters[options.level]));
        json.Member("version", result.version);
        json.Member("symbols", result.status == ExitCode(GenerateStatus::Ok) ? 1 : 0);
        json.Member("packed", options.lhaPacking);
        json.Member("inputSize", result.inputSize);
        json.Member("encodedSize", result.encodedSize);
        json.Member("outputSize",
                    result.status == ExitCode(GenerateStatus::Ok) ? FileSizeOf(result.output) : 0);
        json.EndObject();
    }
    json.EndArray();
    json.EndObject();
    std::printf("%s\n", json.Text().c_str());
}

// Several inputs: each encoded on its own into its default name, or into the
// folder -o names; each says how it went, and the exit status is the worst.
int GenerateEach(const CliOptions& options, std::vector<EncodeResult>& results) {
    std::string folder = options.outputPath;
    if (!folder.empty()) {
        struct stat info {};
        if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) {
            std::fprintf(stderr, "vantrel-cli: %s\n%s",
                         FormattedText(Translated("with several inputs -o names a folder: %s"),
                                       folder.c_str())
                             .c_str(),
                         Translated(cliUsageText));
            return exitUsage;
        }
        if (folder.back() != '/') {
            folder += '/';
        }
    }
    int worst = ExitCode(GenerateStatus::Ok);
    for (const std::string& input : options.inputs) {
        CliOptions one = options;
        one.inputs.clear();
        one.inputPath = input;
        if (!folder.empty()) {
            const std::size_t slash = input.rfind('/');
            one.outputPath =
                folder +
                SymbolFileName(slash == std::string::npos ? input : input.substr(slash + 1),
                               NameOf(options.type).extension);
        }
        EncodeResult& result = results.emplace_back();
        inputLabel = input + ": ";
        const int status = Generate(one, result);
        result.status = status;
        worst = std::max(worst, status);
    }
    inputLabel.clear();
    return worst;
}

// What was printed must have reached standard output: a full disk or a closed
// pipe there is a failed write, reported like any other.
int CheckedExit(int code) {
    if (std::fflush(stdout) != 0 || std::ferror(stdout) != 0) {
        const int error = errno;
        PrintCause(Translated("standard output"), std::strerror(error));
        return code != 0 ? code : ExitCode(GenerateStatus::SaveFailed);
    }
    return code;
}

int Run(int argc, char** argv) {
    const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
    CliOptions options;
    std::string error;
    switch (ParseCliOptions(args, options, error)) {
        case CliAction::ShowHelp:
            std::fputs(CliHelpText().c_str(), stdout);
            return 0;
        case CliAction::ShowVersion:
            std::printf("vantrel-cli %s - %s\n", VANTREL_VERSION,
                        Translated("keeps the bytes of a file in one QR Code and writes it as an "
                                   "image"));
            return 0;
        case CliAction::UsageError:
            std::fprintf(stderr, "vantrel-cli: %s\n%s", error.c_str(), Translated(cliUsageText));
            return exitUsage;
        case CliAction::Restore:
            return RunRestore({options.operands, options.outputPath, options.force, options.raw,
                               options.ignoreParity, options.info},
                              options.json, options.quiet);
        case CliAction::Generate:
            break;
    }
    if (options.split) {
        const int status = GenerateSplit(options);
        if (options.json && status != ExitCode(GenerateStatus::Ok) && status != exitUsage) {
            // A failed set is one object too; what went wrong is on standard error.
            JsonWriter json;
            json.BeginObject();
            json.Member("mode", "split");
            json.Member("status", status);
            json.Member("input", options.inputPath);
            json.Key("files");
            json.BeginArray();
            json.EndArray();
            json.EndObject();
            std::printf("%s\n", json.Text().c_str());
        }
        return status;
    }
    std::vector<EncodeResult> results;
    int status = ExitCode(GenerateStatus::Ok);
    if (!options.inputs.empty()) {
        status = GenerateEach(options, results);
    } else {
        status = Generate(options, results.emplace_back());
        results.back().status = status;
    }
    if (options.json && status != exitUsage) {
        PrintEncodeJson(options, results, status);
    }
    return status;
}

}  // namespace

int main(int argc, char** argv) {
    // Under an address-space limit of a few megabytes even the runtime's room
    // for reporting a failed allocation is missing: said here, allocating
    // nothing, with the status of a write (a restore: of its image) that
    // memory stopped.
    if (!ReserveMemoryForFailures()) {
        static constexpr char text[] = "vantrel-cli: Cannot allocate memory\n";
        (void)!write(STDERR_FILENO, text, sizeof text - 1);
        for (int i = 1; i < argc; ++i) {
            if (std::strcmp(argv[i], "-d") == 0 || std::strcmp(argv[i], "--restore") == 0) {
                return ExitCode(GenerateStatus::InputUnreadable);
            }
        }
        return ExitCode(GenerateStatus::SaveFailed);
    }
    // A write past the user's file-size limit fails with EFBIG and is
    // reported; it does not end the process without a word.
    IgnoreFileSizeSignal();
    UseUserLanguage();
    return CheckedExit(Run(argc, argv));
}
