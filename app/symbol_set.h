// A structured-append set on disk: every symbol of a SplitPlan encoded and written under the
// output's name numbered -01 to -NN, then its recovery symbols -R1 to -RK, all files complete
// or none of them in place.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "failure_cause.h"
#include "sheet_writer.h"
#include "split_plan.h"

class FileOps;
class SymbolEncoder;

// The name of symbol `position` (0 to 15) of a set written as `outputPath`: the stem, then "-"
// and the position counted from 01, then the extension ("report.pdf_QRCODE.bmp" gives
// "report.pdf_QRCODE-01.bmp" for position 0). A name without an extension gets the number at
// its end; a leading dot does not start an extension.
std::string SetMemberPath(const std::string& outputPath, std::int32_t position);

// The name of recovery symbol `row` (0 to 15): "-R" and the row counted from 1 in the same
// place ("report.pdf_QRCODE-R1.bmp").
std::string SetRecoveryPath(const std::string& outputPath, std::int32_t row);

// The bytes of the recovery symbols of `plan` for `message`, row after row (recoverySymbol.h).
std::vector<std::vector<std::uint8_t>> RecoverySymbolsOf(const SplitPlan& plan,
                                                         const std::uint8_t* message);

// Writes one finished symbol as an image file at `path`, through `fileOps`, in one atomic
// write (the image type's writer); false when nothing was written, with `cause` saying why.
using SymbolImageWriter = std::function<bool(const SymbolEncoder& symbol, const char* path,
                                             FileOps& fileOps, FailureCause& cause)>;

// The finished symbol of `encoder` as the sheet takes it.
SheetSymbol SheetSymbolOf(const SymbolEncoder& encoder);

struct SetOutcome {
    GenerateStatus status = GenerateStatus::Ok;  // Ok, CapacityExceeded or SaveFailed
    std::vector<std::string> paths;              // the files written (or that were to be), in order
    std::vector<SheetSymbol> symbols;            // the symbols, in order, for a sheet
    FailureCause cause;                          // with SaveFailed: the file that failed and why
};

// Encodes symbol after symbol of `plan` (a set: total 2 to 16, or 1 with recovery symbols) from
// `message` at `level` with `maskPattern` and writes each with `write` under SetMemberPath
// names, then the recovery symbols, of the same version, under SetRecoveryPath names, through
// `fileOps`. Pass
// a DeferredRenames so that the files appear only when it publishes them; this call publishes
// nothing itself.
SetOutcome WriteSymbolSet(const SplitPlan& plan, const std::uint8_t* message, std::int32_t level,
                          std::int32_t maskPattern, const std::string& outputPath,
                          const SymbolImageWriter& write, FileOps& fileOps);
