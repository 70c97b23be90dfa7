/*
 * Carries out an EncodeRequest either as one symbol or as a set, and records in the EncodeReport
 * what was learnt even when the run fails. EncodeSymbol hands reading, packing and writing to
 * RunGenerateCommand, steering it through the shared generateSettings and a group of hooks.
 * EncodeSet reads the message itself with ReadInputMessage and then passes the bytes to
 * RunSplitCommand. Both return a status with its cause, and both can try packing afterwards to
 * tell the user whether it would help.
 */
#include "encode_command.h"

#include <unistd.h>

#include <cerrno>

#include "deferred_library.h"
#include "file_ops.h"
#include "generate_command.h"
#include "private_folder.h"
#include "split_command.h"
#include "symbol_bitmap.h"
#include "translated_text.h"

namespace {

// Stands for the standard input in an input path and for the standard output in an output path.
constexpr const char* standardStreamPath = "-";

// The file's name as a sheet shows it: the member of a copied stream, "(standard input)", or
// the file's own name without its folder.
std::string ShownName(const EncodeInput& input, const InputMessage& message) {
    // The name found while reading wins over the one in the request.
    if (!message.memberName.empty()) {
        return message.memberName;
    }
    if (input.textGiven || input.path == standardStreamPath) {
        return input.memberName.empty() ? std::string(Translated("(standard input)"))
                                        : input.memberName;
    }
    // "docs/a.txt" gives "a.txt"; a path without a slash is used whole.
    const std::size_t slash = input.path.rfind('/');
    return slash == std::string::npos ? input.path : input.path.substr(slash + 1);
}

// Packs the image options into a callable that the set writer can use for its symbols. Type and
// layout are captured by value, so the writer does not depend on the request staying alive.
SymbolImageWriter ImageWriterFor(const EncodeRequest& request) {
    ImageLayout layout;
    layout.moduleSize = request.moduleSize;
    layout.margin = request.margin;
    layout.dpi = request.dpi;
    const ImageType type = request.type;
    return [type, layout](const SymbolEncoder& symbol, const char* path, FileOps& fileOps,
                          FailureCause& cause) {
        return WriteEncodedSymbol(symbol, type, layout, path, fileOps, &cause);
    };
}

// What was learnt of the input, for the report.
void ReportInput(const InputMessage& message, EncodeReport& report) {
    report.inputSize = message.inputSize;
    report.encodedSize = message.size;
    report.sizeKnown = message.sizeKnown;
    report.copyTooLarge = message.copyTooLarge;
    report.streamName = message.streamName;
}

// A library loaded on first use (libpng, zlib, ISA-L) that stopped the run: the loader's words.
void ReportLibrary(const CommandResult& result, EncodeReport& report) {
    // ELIBACC is the error that marks a failed library load; with any other error the report's
    // libraryFailure stays as it was.
    if (result.cause.error == ELIBACC) {
        report.libraryFailure = DeferredLibraryFailure();
    }
}

// For data too large and no cause besides the sizes: whether packing would help.
void TryPackingFor(const EncodeRequest& request, const CommandResult& result,
                   std::uint64_t largestArchive, EncodeReport& report) {
    // A known cause means something other than size can explain the failure, and an input already
    // packed gains nothing from a second trial. The trial reads report.encodedSize, so callers
    // must fill that in first.
    if (result.status == ExitStatus::CapacityExceeded && !result.cause.Known() &&
        !request.lhaPacking) {
        report.packing = TryPacking(request.input, report.encodedSize, largestArchive);
    }
}

}  // namespace

CommandResult EncodeSymbol(const EncodeRequest& request, EncodeReport& report) {
    // This is a reference to the shared settings, not a copy: the values set here stay in place
    // after the run.
    GenerateSettings& settings = generateSettings;
    settings.level = request.level;
    settings.version = request.minVersion;
    settings.maskPattern = request.maskPattern;
    settings.moduleSize = request.moduleSize;
    settings.outputPath = request.outputPath;

    ImageRequest image;
    image.type = request.type;
    image.margin = request.margin;
    image.dpi = request.dpi;
    // For the standard output the image goes to an open descriptor; -1 means that none is given.
    image.descriptor = request.outputPath == standardStreamPath ? STDOUT_FILENO : -1;
    InputMessage message;
    GenerateHooks hooks;
    hooks.image = &image;
    hooks.input = &request.input;
    hooks.message = &message;
    // Without packing the encoded bytes are the input's own, so a separate original is kept only
    // for an archive.
    hooks.keepOriginal = request.keepBytes && request.lhaPacking;
    // The hook points straight into the report, so the bytes arrive there without a copy at the
    // end. Reserving the largest symbol's input up front avoids regrowth.
    if (request.keepBytes) {
        report.encoded.reserve(largestSymbolInput);
        hooks.encodedBytes = &report.encoded;
    }
    GenerateOutcome outcome =
        RunGenerateCommand(settings, request.input.path, request.lhaPacking, hooks);
    ReportInput(message, report);
    // Replaces the size ReportInput has just stored with the run's own figure. This has to come
    // before TryPackingFor, which passes it on.
    report.encodedSize = outcome.inputSize;
    report.original = std::move(message.original);
    if (outcome.Ok()) {
        // Read back after the run; before it, this field held the smallest version allowed.
        report.version = settings.version;
        report.total = 1;
        report.files.push_back(request.outputPath);
    }
    TryPackingFor(request, outcome, largestSymbolInput, report);
    ReportLibrary(outcome, report);
    return outcome;
}

CommandResult EncodeSet(const EncodeRequest& request, EncodeReport& report) {
    // The most bytes a set can hold at this level and within the request's limits. It bounds the
    // reading and, if the data is too large, the packing trial.
    const std::uint64_t limit = LargestSetInput(request.level, request.limits);
    const bool sheet = !request.sheetPath.empty();
    MessageReading reading;
    reading.lhaPacking = request.lhaPacking;
    reading.limit = limit;
    // The packed file's own bytes are needed for a later check or for the sheet; without packing
    // message.bytes already holds them.
    reading.keepOriginal = request.lhaPacking && (request.keepBytes || sheet);
    reading.streamPaths = true;
    PrivateFolder spool;  // a streamed input's copy for packing, gone when the set is written
    InputMessage message;
    CommandResult read = ReadInputMessage(request.input, reading, spool, message);
    ReportInput(message, report);
    // inputRead is still false here, which tells the caller that the failure came before any file
    // was written.
    if (!read.Ok()) {
        TryPackingFor(request, read, limit, report);
        return read;
    }
    report.inputRead = true;

    SplitRequest split;
    split.level = request.level;
    split.minVersion = request.minVersion;
    split.maskPattern = request.maskPattern;
    split.limits = request.limits;
    split.outputPath = request.outputPath;
    split.writeImage = ImageWriterFor(request);
    split.sheetPath = request.sheetPath;
    SheetFormatFor(request.sheetPath, split.sheetFormat);
    split.paper = request.paper;
    split.fileName = ShownName(request.input, message);
    if (message.identity) {
        split.inputs.push_back(*message.identity);
    }
    split.packed = request.lhaPacking;
    // With packing, message.bytes is the archive, so the size of the file itself comes from
    // inputSize.
    split.fileSize = request.lhaPacking ? message.inputSize : message.bytes.size();
    if (sheet) {
        split.sheetFacts.created = request.sheetDate;
        split.sheetFacts.note = request.note;
        // Unread, the sheet shows the digest of no bytes.
        split.original = message.original;
    }

    const SplitOutcome outcome = RunSplitCommand(message.bytes, split, SystemFileOps());
    // Copied before the status is examined, so a failed run still reports its files and how many
    // were placed.
    report.version = outcome.version;
    report.total = outcome.total;
    report.recovery = outcome.recovery;
    report.files = outcome.files;
    report.placed = outcome.placed;
    // Tested first because it has an exit status of its own, which the conversion from
    // outcome.status below would not give.
    if (outcome.sheetModuleMissing) {
        return Failed(ExitStatus::ModuleUnavailable, outcome.cause);
    }
    if (outcome.status != GenerateStatus::Ok) {
        CommandResult failed = Failed(ExitStatusOf(outcome.status), outcome.cause);
        ReportLibrary(failed, report);
        return failed;
    }
    // The original is moved out only now, since the split request was filled from it and the run
    // had to finish first.
    if (request.keepBytes) {
        report.encoded = message.bytes;
        report.original = std::move(message.original);
    }
    return Succeeded();
}
