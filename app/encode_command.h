// The command core's encoding entries, for every run of the command-line tool: one symbol, or a
// set of symbols with its printable sheet, from one input read once, packed once when asked, and
// written through the image sinks. The tool maps its options onto an EncodeRequest, calls one
// entry and shows the CommandResult and the EncodeReport; the dialog's generate command
// (generate_command.h) is the same code for a file and a BMP.
#pragma once

#include <cstdint>
#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "command_result.h"
#include "encode_input.h"
#include "image_type.h"
#include "sheet_format.h"
#include "sheet_layout.h"
#include "split_plan.h"

struct EncodeRequest {
    EncodeInput input;
    bool lhaPacking = false;        // pack the input into an LZH archive first
    std::int32_t level = 0;         // ErrorCorrectionLevel 0 to 3
    std::int32_t minVersion = 1;    // the smallest version, 1 to 40
    std::int32_t maskPattern = -1;  // -1 = chosen by penalty score
    std::int32_t moduleSize = 2;    // pixels per module, 1 to 20
    ImageType type = ImageType::Bmp;
    std::int32_t margin = 4;  // modules of quiet zone, 0 to 40
    std::int32_t dpi = 0;     // the resolution to store; 0: none
    // The image file; "-" for the standard output (one symbol only). A set's files are numbered
    // from it.
    std::string outputPath;
    // Keep what a check of the written files needs: the encoded bytes, and with packing the
    // packed file's bytes.
    bool keepBytes = false;
    // A set only: its limits, and the printable sheet (no sheet when sheetPath is empty).
    SetLimits limits;
    std::string sheetPath;
    Paper paper = Paper::A4;
    std::string note;
    std::time_t sheetDate = 0;
};

struct EncodeReport {
    std::int32_t version = 0;     // of the symbols written
    std::uint64_t inputSize = 0;  // the input's bytes
    // The bytes the symbols hold (the archive's when packed); when too large, as many as are
    // known (sizeKnown false: a stream that went on past what fits).
    std::uint64_t encodedSize = 0;
    bool sizeKnown = true;
    bool streamed = false;      // the input was a stream or --text
    bool copyTooLarge = false;  // a stream to be packed went past largestPackedInput
    std::string streamName;     // its name in messages
    // A set: the input was read (and packed), so a failure came from writing the files.
    bool inputRead = false;
    // CapacityExceeded without a cause, for a file: what packing it would do.
    std::optional<PackingTrial> packing;
    std::vector<std::uint8_t> encoded;   // with keepBytes
    std::vector<std::uint8_t> original;  // with keepBytes and packing
    // A set: the data members and recovery symbols written, and every file, symbols first,
    // then the sheet's pages.
    std::int32_t total = 0;
    std::int32_t recovery = 0;
    std::vector<std::string> files;
    // A library loaded on first use that could not be loaded (ELIBACC): the loader's reason.
    std::string libraryFailure;
    // A set that could not be placed whole: the files holding a new file all the same; with 0
    // no file of the user's has been replaced.
    std::int32_t placed = 0;
};

// One symbol of the input in request.type at request.outputPath (or the standard output).
// The status is a generate command's (Ok, InputUnreadable, CapacityExceeded, SaveFailed,
// ArchiverUnavailable).
CommandResult EncodeSymbol(const EncodeRequest& request, EncodeReport& report);

// The input in one ordinary symbol when it fits one (and no recovery symbols are asked for),
// else in a structured-append set of up to 16, with the printable sheet; every file appears only
// once all of them are complete. As EncodeSymbol, and ModuleUnavailable when the sheet's module
// cannot be loaded (nothing is written).
CommandResult EncodeSet(const EncodeRequest& request, EncodeReport& report);
