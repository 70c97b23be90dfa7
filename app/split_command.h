// The generate command for a message that may need several symbols: one ordinary symbol when
// it fits one, else a structured-append set, and a printable sheet of them when asked; every
// file written appears only once all of them are complete.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure_cause.h"
#include "file_identity.h"
#include "sheet_writer.h"
#include "split_plan.h"
#include "symbol_set.h"

class FileOps;

struct SplitRequest {
    std::int32_t level = 0;         // ErrorCorrectionLevel 0 to 3
    std::int32_t minVersion = 0;    // 0 or 1 to 40: the smallest version
    std::int32_t maskPattern = -1;  // -1 = chosen by penalty score
    SetLimits limits;               // the largest version and the recovery symbols
    std::string outputPath;         // the name of a single symbol; a set's are numbered from it
    SymbolImageWriter writeImage;   // the output type's writer
    std::string sheetPath;          // empty: no sheet
    SheetFormat sheetFormat = SheetFormat::Pdf;
    Paper paper = Paper::A4;
    std::string fileName;        // the file's name as the sheet shows it
    std::uint64_t fileSize = 0;  // the file's size as the sheet shows it
    bool packed = false;         // the message is an LZH archive of that file
    // The files the message was read from, which no file written may be: nothing is written
    // when one is among the targets, by any name or link.
    std::vector<FileIdentity> inputs;
    // What else the sheet says: the date, the note and the language (fileSize, fileName and
    // packed above are the rest); the counts, level and version come from the set.
    SheetFacts sheetFacts;
    // With packed: the original file's bytes, for the SHA-256 the sheet shows (unpacked, the
    // message is the file).
    std::vector<std::uint8_t> original;
};

struct SplitOutcome {
    GenerateStatus status = GenerateStatus::Ok;  // Ok, CapacityExceeded or SaveFailed
    bool sheetModuleMissing = false;  // with SaveFailed: the sheet module cannot be loaded (cause)
    std::int32_t total = 0;           // data members written, 1 for an ordinary symbol
    std::int32_t recovery = 0;        // recovery symbols written after them
    std::int32_t version = 0;         // their version
    std::vector<std::string> files;   // the files written, symbols first, then the sheet's
    // With SaveFailed: the write or rename that failed, with its file and reason, or why the
    // sheet module cannot be loaded.
    FailureCause cause;
    // With SaveFailed: the files that hold a new file all the same, when a rename failed midway
    // and an older file could not be put back; with 0 no file of the user's has been replaced.
    std::int32_t placed = 0;
};

// Encodes `message` (1 byte to LargestSetInput(level, limits)) as planned by PlanSplit and writes
// the symbols and the sheet through `fileOps`, all of them or none: nothing replaces an existing
// file until every new file is complete (see DeferredRenames).
SplitOutcome RunSplitCommand(const std::vector<std::uint8_t>& message, const SplitRequest& request,
                             FileOps& fileOps);
