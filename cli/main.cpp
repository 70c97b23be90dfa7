// vantrel-cli: the generate command of the dialog, run from a shell.
#include <errno.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "capacity_hint.h"
#include "cli_options.h"
#include "deferred_library.h"
#include "file_identity.h"
#include "file_ops.h"
#include "file_size_limit.h"
#include "generate_command.h"
#include "generate_settings.h"
#include "image_sink.h"
#include "input_packing.h"
#include "input_stream.h"
#include "json_writer.h"
#include "load_input_file.h"
#include "member_extraction.h"
#include "memory_reserve.h"
#include "private_folder.h"
#include "restore_command.h"
#include "restore_module.h"
#include "split_generate.h"
#include "split_plan.h"
#include "stream_input.h"
#include "symbol_bitmap.h"
#include "symbol_check.h"
#include "translated_text.h"
#include "whole_file.h"

namespace {

// Exit codes beyond the GenerateStatus values 0 to 4 (sysexits.h); --verify's are in
// symbol_check.h.
constexpr int exitUsage = 64;  // EX_USAGE

// Whether --verify checks the archive's member against the input file: it
// does when the input was packed from a file, which it reads again. Packed
// standard input cannot be read twice, so the archive's bytes are compared.
bool ChecksMember(const CliOptions& options) {
    return options.lhaPacking;
}

// What a restore of the written symbol must give back: the bytes encoded, or
// the input file itself when it was packed into an archive.
std::vector<std::uint8_t> ExpectedRestore(const CliOptions& options, const std::string& packedPath,
                                          const std::vector<std::uint8_t>& encoded) {
    std::vector<std::uint8_t> input;
    if (!ChecksMember(options)) {
        return encoded;
    }
    return ReadWholeFile(packedPath, maxMemberBytes, input) ? input : std::vector<std::uint8_t>{};
}

constexpr const char* emptyStreamText = MarkedForTranslation("the input is empty");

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

// Both lines of a failure whose second line is its cause; returns the status.
int ReportFailure(GenerateStatus status, const FailureCause& cause) {
    PrintClosingMessage(status);
    std::fprintf(stderr, "vantrel-cli: %s\n", cause.Describe().c_str());
    return ExitCode(status);
}

// Reads a streamed input whole, but never more than one byte beyond what a
// symbol holds. Returns Ok, or the status of the failure after printing its
// two lines.
int ReadStreamedInput(const CliOptions& options, std::vector<std::uint8_t>& bytes) {
    InputStream stream(options.inputPath);
    FailureCause cause;
    if (!stream.ReadAll(largestSymbolInput, bytes) && errno != EFBIG) {
        cause.Record(stream.name, errno);
        return ReportFailure(GenerateStatus::InputUnreadable, cause);
    }
    if (bytes.empty()) {
        cause.RecordText(stream.name, emptyStreamText);
        return ReportFailure(GenerateStatus::InputUnreadable, cause);
    }
    if (bytes.size() > largestSymbolInput) {
        PrintClosingMessage(GenerateStatus::CapacityExceeded);
        FitOutlook outlook;
        outlook.setCapacity = LargestSetInput(options.level);
        std::fprintf(stderr, "%s\n",
                     CapacityHint(largestSymbolInput, options.level, true, outlook).c_str());
        return ExitCode(GenerateStatus::CapacityExceeded);
    }
    return ExitCode(GenerateStatus::Ok);
}

// Copies a streamed input that is to be packed into the file NAME (--name,
// else "stdin") of a private folder, for the archiver to read as any input
// file: up to maxMemberBytes, the most a restore unpacks, in pieces, so that
// no more than a piece is ever held. Returns Ok with `path` naming the copy,
// or the status of the failure after printing its two lines.
int SpoolStreamForPacking(const CliOptions& options, PrivateFolder& folder, std::string& path) {
    const std::string member = !options.memberName.empty() ? options.memberName
                               : options.textGiven         ? "text"
                                                           : "stdin";
    FailureCause cause;
    const int out = folder.Create(cause) ? folder.CreateFile(member, cause) : -1;
    if (out < 0) {
        return ReportFailure(GenerateStatus::SaveFailed, cause);
    }
    if (options.textGiven) {
        // The words of --text are the member's bytes.
        StreamSink file(SystemFileOps(), out);
        const bool written = file.Write(options.text.data(), options.text.size());
        if (!written) {
            cause.Record(folder.PathOf(member), errno);
        }
        if (close(out) != 0 && written) {
            cause.Record(folder.PathOf(member), errno);
        }
        if (cause.known()) {
            return ReportFailure(GenerateStatus::SaveFailed, cause);
        }
        if (options.text.empty()) {
            cause.RecordText("--text", emptyStreamText);
            return ReportFailure(GenerateStatus::InputUnreadable, cause);
        }
        path = folder.PathOf(member);
        return ExitCode(GenerateStatus::Ok);
    }
    InputStream stream(options.inputPath);
    StreamSink file(SystemFileOps(), out);
    std::vector<std::uint8_t> piece(64 * 1024);
    std::uint64_t total = 0;
    GenerateStatus status = GenerateStatus::Ok;
    while (status == GenerateStatus::Ok) {
        const std::int64_t got = stream.Read(piece.data(), piece.size());
        if (got < 0) {
            cause.Record(stream.name, errno);
            status = GenerateStatus::InputUnreadable;
        } else if (got == 0) {
            break;
        } else if ((total += static_cast<std::uint64_t>(got)) > maxMemberBytes) {
            status = GenerateStatus::CapacityExceeded;
        } else if (!file.Write(piece.data(), static_cast<std::size_t>(got))) {
            cause.Record(folder.PathOf(member), errno);
            status = GenerateStatus::SaveFailed;
        }
    }
    if (close(out) != 0 && status == GenerateStatus::Ok) {
        cause.Record(folder.PathOf(member), errno);
        status = GenerateStatus::SaveFailed;
    }
    if (status == GenerateStatus::Ok && total == 0) {
        cause.RecordText(stream.name, emptyStreamText);
        status = GenerateStatus::InputUnreadable;
    }
    if (status == GenerateStatus::CapacityExceeded) {
        PrintClosingMessage(status);
        std::fprintf(stderr,
                     Translated("%s is more than %llu bytes; --lha takes an input of up to %llu "
                                "bytes.\n"),
                     stream.name.c_str(), static_cast<unsigned long long>(maxMemberBytes),
                     static_cast<unsigned long long>(maxMemberBytes));
        return ExitCode(status);
    }
    if (status != GenerateStatus::Ok) {
        return ReportFailure(status, cause);
    }
    // Read through the folder's descriptor, a path no other user can redirect.
    path = folder.heldPath() + "/" + member;
    return ExitCode(GenerateStatus::Ok);
}

// The file the input is, for the outputs to be checked against: for standard input the file it
// is redirected from, if any.
std::optional<FileIdentity> IdentityOfInput(const CliOptions& options) {
    if (options.textGiven) {
        return std::nullopt;  // the words of the command line are no file
    }
    return options.inputPath == standardStream ? IdentityOfDescriptor(STDIN_FILENO)
                                               : IdentityOfPath(options.inputPath);
}

// Packing is tried for the hint only on inputs a symbol could plausibly hold once packed.
constexpr std::uint64_t largestTrialPacking = 16u << 20;

// What would work instead for an input too large for one symbol at the level:
// packing it once tells whether --lha makes it fit (the packing stops as soon
// as the archive outgrows the largest symbol), and the set's plan how many
// symbols --split takes.
FitOutlook OutlookFor(const CliOptions& options, const std::string& inputPath,
                      std::uint64_t inputSize, bool streamed) {
    FitOutlook outlook;
    outlook.setCapacity = LargestSetInput(options.level);
    const SplitPlan plan = PlanSplit(inputSize, options.level, options.version);
    outlook.setSymbols = plan.status == GenerateStatus::Ok ? plan.total : 0;
    if (options.lhaPacking) {
        outlook.packing = PackingOutlook::Packed;
        return outlook;
    }
    if (streamed || inputSize > largestTrialPacking) {
        return outlook;  // Unknown: a stream is not read twice
    }
    PrivateFolder folder;
    FailureCause cause;
    std::string archivePath;
    if (!folder.Create(cause)) {
        return outlook;
    }
    const GenerateStatus packed =
        PackInputFile(inputPath, folder.path(), archivePath, cause, largestSymbolInput);
    if (packed == GenerateStatus::CapacityExceeded) {
        outlook.packing = PackingOutlook::WouldNotFit;  // stopped early: packedSize 0
    } else if (packed == GenerateStatus::Ok) {
        std::vector<std::uint8_t> archive;
        if (ReadWholeFile(archivePath, largestSymbolInput + 1, archive)) {
            outlook.packedSize = archive.size();
            outlook.packing = archive.size() <= largestSymbolInput ? PackingOutlook::WouldFit
                                                                   : PackingOutlook::WouldNotFit;
        }
    } else {
        outlook.packingPossible = false;  // no archiver, or the input not readable twice
    }
    return outlook;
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

// Shell-quoted, for a command line the user may copy.
std::string ShellWord(const std::string& text) {
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

int Generate(const CliOptions& options, EncodeResult& result) {
    result.input = options.inputPath;
    result.output = OutputPathFor(options);
    GenerateSettings& settings = generateSettings;
    settings.level = options.level;
    settings.version = options.version;
    settings.maskPattern = options.maskPattern;
    settings.moduleSize = options.moduleSize;
    settings.outputPath = OutputPathFor(options);
    const bool toStandardOutput = settings.outputPath == standardStream;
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

    // Standard input redirected from the output file would be replaced by its own symbol.
    const std::optional<FileIdentity> input = IdentityOfInput(options);
    if (!toStandardOutput && options.inputPath == standardStream && input &&
        PathNamesFile(settings.outputPath, *input)) {
        FailureCause cause;
        cause.RecordText(settings.outputPath, outputIsInputText);
        return ReportFailure(GenerateStatus::SaveFailed, cause);
    }

    GenerateHooks hooks;
    ImageRequest image;
    image.type = options.type;
    image.margin = options.margin;
    image.dpi = options.dpi;
    image.descriptor = toStandardOutput ? STDOUT_FILENO : -1;
    hooks.image = &image;

    // A stream is read here: whole when it fits a symbol, or into a file
    // that the packing reads.
    std::vector<std::uint8_t> streamed;
    PrivateFolder spool;
    std::string packedPath = options.inputPath;
    if (options.textGiven && options.lhaPacking) {
        const int status = SpoolStreamForPacking(options, spool, packedPath);
        if (status != ExitCode(GenerateStatus::Ok)) {
            return status;
        }
    } else if (options.textGiven) {
        streamed.assign(options.text.begin(), options.text.end());
        if (streamed.empty()) {
            FailureCause cause;
            cause.RecordText("--text", emptyStreamText);
            return ReportFailure(GenerateStatus::InputUnreadable, cause);
        }
        hooks.inputBytes = &streamed;
    } else if (options.inputPath == standardStream || IsStreamPath(options.inputPath.c_str())) {
        const int status = options.lhaPacking ? SpoolStreamForPacking(options, spool, packedPath)
                                              : ReadStreamedInput(options, streamed);
        if (status != ExitCode(GenerateStatus::Ok)) {
            return status;
        }
        if (!options.lhaPacking) {
            hooks.inputBytes = &streamed;
        }
    }

    std::vector<std::uint8_t> encoded;
    if (options.verify) {
        encoded.reserve(largestSymbolInput);
        hooks.encodedBytes = &encoded;
    }
    const GenerateOutcome outcome =
        RunGenerateCommand(settings, packedPath, options.lhaPacking, hooks);

    if (outcome.status != GenerateStatus::Ok) {
        PrintClosingMessage(outcome.status);
        // The second line says why: the path and the system's reason, or the
        // figures of what would fit.
        if (outcome.cause.known()) {
            FailureCause shown = outcome.cause;
            shown.path = spool.Shown(shown.path);
            // An archive too large for one symbol may still fit a set.
            const std::string remedy =
                outcome.status == GenerateStatus::CapacityExceeded && options.lhaPacking
                    ? FormattedText(Translated("; --split --lha holds an archive of up to %u bytes "
                                               "in 16 symbols"),
                                    LargestSetInput(options.level))
                    : std::string();
            std::fprintf(stderr, "vantrel-cli: %s%s\n", shown.Describe().c_str(), remedy.c_str());
            if (outcome.cause.error == ELIBACC && *DeferredLibraryFailure() != '\0') {
                std::fprintf(stderr, "vantrel-cli: %s\n", DeferredLibraryFailure());
            }
            // Words meant to be encoded, given where a file is expected.
            if (outcome.cause.error == ENOENT && outcome.cause.path == options.inputPath &&
                LooksLikeText(options.inputPath)) {
                std::fprintf(stderr,
                             Translated("vantrel-cli: to encode these words themselves, give "
                                        "them with --text: --text %s\n"),
                             ShellWord(options.inputPath).c_str());
            }
        } else if (outcome.status == GenerateStatus::CapacityExceeded) {
            const FitOutlook outlook =
                OutlookFor(options, packedPath, outcome.inputSize, hooks.inputBytes != nullptr);
            std::fprintf(stderr, "%s\n",
                         CapacityHint(outcome.inputSize, options.level, false, outlook).c_str());
        }
        return result.status = ExitCode(outcome.status);
    }

    if (options.verify) {
        const int status = ReportSymbolCheck(
            CheckSymbolFile(settings.outputPath, ExpectedRestore(options, packedPath, encoded),
                            ChecksMember(options)),
            settings.outputPath);
        if (status != ExitCode(GenerateStatus::Ok)) {
            return status;
        }
    }
    result.version = settings.version;
    result.encodedSize = outcome.inputSize;
    result.inputSize = options.textGiven             ? options.text.size()
                       : hooks.inputBytes != nullptr ? streamed.size()
                       : options.lhaPacking          ? FileSizeOf(packedPath)
                                                     : outcome.inputSize;
    // With the image on the standard output the message goes to the
    // standard error, so that the stream holds the image alone; --json's
    // object is the standard output's only line.
    if (!options.quiet && !options.json) {
        std::fprintf(toStandardOutput ? stderr : stdout, "%s%s\n", inputLabel.c_str(),
                     TranslatedClosingMessage(GenerateStatus::Ok, settings.version).c_str());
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
            one.outputPath = folder +
                             (slash == std::string::npos ? input : input.substr(slash + 1)) +
                             "_QRCODE" + std::string(NameOf(options.type).extension);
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
                               options.ignoreParity, options.info, options.json, options.quiet});
        case CliAction::Generate:
            break;
    }
    if (options.split && options.lhaPacking &&
        (options.inputPath == standardStream || IsStreamPath(options.inputPath.c_str()))) {
        // A set is planned from a file: the stream is first copied to one,
        // named as its member, as a single packed symbol does.
        PrivateFolder spool;
        CliOptions fromCopy = options;
        fromCopy.textGiven = false;  // the copy holds the words now
        const std::optional<FileIdentity> input = IdentityOfInput(options);
        const int status = SpoolStreamForPacking(options, spool, fromCopy.inputPath);
        return status != ExitCode(GenerateStatus::Ok) ? status : GenerateSplit(fromCopy, input);
    }
    if (options.split) {
        const int status = GenerateSplit(options, IdentityOfInput(options));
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
