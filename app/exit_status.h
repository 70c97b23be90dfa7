// The exit statuses of both front ends, one row each: the number a script
// sees, the name the code uses and the line the help and the manual give it.
// The first five are the generate command's closing messages; the rest follow
// sysexits.h. Nothing else defines a status number.
#pragma once

#include <cstdint>
#include <string_view>

#include "translated_text.h"

enum class ExitStatus : std::int32_t {
    Ok = 0,                   // the symbol was written, or the file restored
    InputUnreadable = 1,      // the input (restoring: the image) is missing, unreadable or empty
    CapacityExceeded = 2,     // the data does not fit version 40 at the chosen level
    SaveFailed = 3,           // the output could not be written
    ArchiverUnavailable = 4,  // the archiver module cannot be loaded or has no Unlha
    Usage = 64,               // EX_USAGE: a wrong option; no file is touched
    DataError = 65,           // EX_DATAERR: a damaged payload, an incomplete or mixed set
    NoSymbol = 66,            // EX_NOINPUT: no symbol in the image
    ModuleUnavailable = 69,   // EX_UNAVAILABLE: the restore or the sheet module cannot be loaded
    VerifyMismatch = 70,      // EX_SOFTWARE: --verify read back other bytes than the input
    OutputExists = 73,        // EX_CANTCREAT: the restored file exists (--force replaces it)
};

struct ExitStatusRow {
    ExitStatus status;
    std::string_view name;     // as in the code, for the manual's and the README's tables
    std::string_view meaning;  // English; translated where it is shown
};

inline constexpr ExitStatusRow exitStatusTable[] = {
    {ExitStatus::Ok, "Ok",
     MarkedForTranslation("the QR Code was written (restoring: the file was restored)")},
    {ExitStatus::InputUnreadable, "InputUnreadable",
     MarkedForTranslation("the input file (restoring: the image) is missing, unreadable or empty")},
    {ExitStatus::CapacityExceeded, "CapacityExceeded",
     MarkedForTranslation("The data exceeds the capacity of a QR Code")},
    {ExitStatus::SaveFailed, "SaveFailed", MarkedForTranslation("Saving the file failed")},
    {ExitStatus::ArchiverUnavailable, "ArchiverUnavailable",
     MarkedForTranslation("the archiver module unlha32.so cannot be loaded")},
    {ExitStatus::Usage, "Usage", MarkedForTranslation("a wrong option (no file is touched)")},
    {ExitStatus::DataError, "DataError",
     MarkedForTranslation("restoring: the archive in the QR Code is damaged or does not hold "
                          "one file; a set is incomplete or mixed")},
    {ExitStatus::NoSymbol, "NoSymbol", MarkedForTranslation("restoring: no QR Code in the image")},
    {ExitStatus::ModuleUnavailable, "ModuleUnavailable",
     MarkedForTranslation("the module of restoring and --verify, vantrel_restore.so (for "
                          "--sheet, vantrel_sheet.so), cannot be loaded")},
    {ExitStatus::VerifyMismatch, "VerifyMismatch",
     MarkedForTranslation("--verify read back other bytes than the input")},
    {ExitStatus::OutputExists, "OutputExists",
     MarkedForTranslation("restoring: the output file exists (--force replaces it)")},
};

constexpr int ExitCode(ExitStatus status) {
    return static_cast<int>(status);
}
