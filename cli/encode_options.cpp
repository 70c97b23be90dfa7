/*
 * Maps the parsed options onto the request that the command core runs, and words the reasons on
 * standard error when that run fails. EncodeRequestFor copies the plain settings straight across
 * and calls on the limit and date helpers only for a split set. The two printing functions work
 * from what the run left behind, its cause and its report, so they belong after it. Nothing is
 * kept between calls.
 */
#include "encode_options.h"

#include <errno.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "translated_text.h"

namespace {

// Shell-quoted, for a command line the user may copy.
std::string ShellWord(const std::string& text) {
    // Within single quotes the shell takes everything literally except the quote itself, so that
    // one is written by closing, adding an escaped quote and opening again: it's becomes
    // 'it'\''s'.
    std::string quoted = "'";
    for (const char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// The set's largest version and recovery symbols: as given, else a sheet's defaults (its
// largest version never below -v), else none of either.
SetLimits LimitsFor(const CliOptions& options) {
    const bool sheet = !options.sheetPath.empty();
    SetLimits limits;
    // Zero is a valid request for no recovery symbols, hence the test for -1 as not given: an
    // explicit 0 holds even with a sheet.
    limits.recovery = options.recovery >= 0 ? options.recovery : sheet ? sheetRecovery : 0;
    limits.maxVersion = options.maxVersion > 0 ? options.maxVersion
                        : sheet                ? std::max(sheetMaxVersion, options.version)
                                               : 40;
    return limits;
}

// The sheet's date: now, or SOURCE_DATE_EPOCH's when it is set, so that a sheet can be made
// again byte for byte.
std::time_t SheetDate() {
    const char* epoch = std::getenv("SOURCE_DATE_EPOCH");
    if (epoch != nullptr && *epoch != '\0') {
        char* end = nullptr;
        // strtoll reports overflow only through errno and leaves it alone on success, so an old
        // value has to be cleared first. A value with trailing characters such as 12x, a negative
        // one or one out of range is passed over silently for the current time.
        errno = 0;
        const long long seconds = std::strtoll(epoch, &end, 10);
        if (errno == 0 && *end == '\0' && seconds >= 0) {
            return static_cast<std::time_t>(seconds);
        }
    }
    return std::time(nullptr);
}

}  // namespace

EncodeRequest EncodeRequestFor(const CliOptions& options, const std::string& outputPath) {
    EncodeRequest request;
    request.input.path = options.inputPath;
    request.input.textGiven = options.textGiven;
    request.input.text = options.text;
    request.input.memberName = options.memberName;
    request.lhaPacking = options.lhaPacking;
    request.level = options.level;
    request.minVersion = options.version;
    request.maskPattern = options.maskPattern;
    request.moduleSize = options.moduleSize;
    request.type = options.type;
    request.margin = options.margin;
    request.dpi = options.dpi;
    // Taken from the parameter because the options' own path is empty when -o was not given; the
    // caller has already settled the name.
    request.outputPath = outputPath;
    // Verification compares the written file with the bytes in the report, so they must outlive
    // the run.
    request.keepBytes = options.verify;
    if (options.split) {
        request.limits = LimitsFor(options);
        request.sheetPath = options.sheetPath;
        request.paper = options.paper;
        request.note = options.note;
        if (!options.sheetPath.empty()) {
            request.sheetDate = SheetDate();
        }
    }
    return request;
}

void PrintCauseLines(const CliOptions& options, const FailureCause& cause,
                     const EncodeReport& report, const std::string& remedy) {
    std::fprintf(stderr, "vantrel-cli: %s%s\n", cause.Describe().c_str(), remedy.c_str());
    if (!report.libraryFailure.empty()) {
        std::fprintf(stderr, "vantrel-cli: %s\n", report.libraryFailure.c_str());
    }
    // Words meant to be encoded, given where a file is expected.
    if (cause.error == ENOENT && cause.path == options.inputPath &&
        LooksLikeText(options.inputPath)) {
        std::fprintf(stderr,
                     Translated("vantrel-cli: to encode these words themselves, give "
                                "them with --text: --text %s\n"),
                     ShellWord(options.inputPath).c_str());
    }
}

void PrintCopyTooLarge(const EncodeReport& report) {
    std::fprintf(stderr,
                 Translated("%s is more than %llu bytes; --lha takes an input of up to %llu "
                            "bytes.\n"),
                 report.streamName.c_str(), static_cast<unsigned long long>(largestPackedInput),
                 static_cast<unsigned long long>(largestPackedInput));
}
