// The one way an encoding run gets its bytes: the input opened and read once (a regular file, a
// pseudo-file, the standard input, a pipe or device, or the words of --text), and with packing
// handed to the archiver once and its archive read. The generate command, the command-line
// tool's runs and sets all read their input here.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "command_result.h"
#include "file_identity.h"
#include "generate_settings.h"
#include "load_input_file.h"
#include "restore_module.h"
#include "split_plan.h"
#include "translated_text.h"

class FileOps;
class PrivateFolder;

// The most a streamed input packed with --lha may hold: the most a restore unpacks.
inline constexpr std::uint64_t largestPackedInput = restoreMemberBytesLimit;

// The reason given when the output path names the input file itself (the
// same file through any name or link); the status is SaveFailed and nothing
// is written.
inline constexpr const char* outputIsInputText =
    MarkedForTranslation("The output is the input file itself");
// The dialog's words for it, Japanese under every locale as all its texts.
inline constexpr const char* outputIsInputDialogText = "出力先が入力ファイルそのものです";

// Where the bytes come from.
struct EncodeInput {
    std::string path;        // a file, a pipe or device, or "-": the standard input
    bool textGiven = false;  // the bytes of `text` are the input (--text); `path` is then "-"
    std::string text;        //
    std::string memberName;  // the archive member of a streamed input; empty: "stdin" ("text")
};

// Whether the input has no size beforehand and can be read only once: the standard input, a
// pipe, a FIFO, a socket or a character device, or the words of --text.
bool IsStreamedInput(const EncodeInput& input);

// What one read gave.
struct InputMessage {
    std::vector<std::uint8_t> bytes;  // what the symbols are to hold (the archive's when packed)
    // Their number, as LoadInputFile gives it: when too large, as large as it is known to be
    // (a file's size, or the limit for a stream that went on past it); 0 before anything was read.
    std::uint64_t size = 0;
    bool sizeKnown = true;               // false: a stream that went on past the limit
    bool streamed = false;               // the standard input, a pipe, a device or --text
    bool copyTooLarge = false;           // a stream to be packed went past largestPackedInput
    std::string streamName;              // for messages: "standard input", the path, or "--text"
    std::uint64_t inputSize = 0;         // the input's own bytes (the file packed, when packed)
    std::string packedPath;              // with packing: the file the archiver read (for messages)
    std::string memberName;              // with a streamed input packed: the member's name
    std::vector<std::uint8_t> original;  // with keepOriginal and packing: the packed file's bytes
    std::optional<FileIdentity> identity;  // the file the bytes come from, if any
};

struct MessageReading {
    bool lhaPacking = false;
    std::uint64_t limit = largestSymbolInput;  // the most bytes the symbols hold
    FileOps* fileOps = nullptr;  // the file calls of reading a file; null: the system's
    // A file the input may not be (the image about to be written); empty: none.
    std::string refusedOutput;
    bool keepOriginal = false;  // with packing: read the packed file's bytes into `original`
    // Read "-" as the standard input, and a pipe, a FIFO, a socket or a character device named
    // by the path as a stream (the command-line tool); otherwise the path names a regular file,
    // as the dialog's does.
    bool streamPaths = false;
    // Packs instead of PackInputFile, under its contract (the tests' archiver).
    GenerateStatus (*packInput)(const std::string& inputPath, const std::string& folder,
                                std::string& archivePath, FailureCause& cause) = nullptr;
};

// Reads `input` once into `message`, at most `reading.limit` bytes. With packing a streamed input
// is first copied into `spool` as the member's file, then the file is packed into an archive of
// at most the limit in a private folder of its own, and the archive is read. InputUnreadable
// (missing, unreadable, empty), CapacityExceeded (more than the limit: without a cause the sizes
// say it all), SaveFailed (the input is the refused output; a private folder or the copy cannot
// be made) or ArchiverUnavailable, with the cause's paths as the user knows them.
CommandResult ReadInputMessage(const EncodeInput& input, const MessageReading& reading,
                               PrivateFolder& spool, InputMessage& message);

// What packing the file at `path` once, into an archive of at most `largestArchive` bytes, says of
// an input too large unpacked (stopped early as soon as the archive outgrows it). Streams are
// never read twice, and inputs far too large are not tried: Unknown.
struct PackingTrial {
    PackingOutlook outlook = PackingOutlook::Unknown;
    bool possible = true;          // false: no archiver, or the input not readable twice
    std::uint64_t packedSize = 0;  // with WouldFit and WouldNotFit; 0 when stopped early
};
PackingTrial TryPacking(const EncodeInput& input, std::uint64_t inputSize,
                        std::uint64_t largestArchive);
