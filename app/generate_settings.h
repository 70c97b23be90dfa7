// The record through which the generate command hands the user's settings and
// the loaded input to the image output, and the result codes of the command.
#pragma once

#include <cstdint>
#include <string>

#include "version_table.h"  // levelLetters

// Result of one generate command; each value is one closing message.
enum class GenerateStatus : std::int32_t {
    Ok = 0,                   // the symbol was written
    InputUnreadable = 1,      // no input could be loaded (missing, empty, unreadable)
    CapacityExceeded = 2,     // the data does not fit version 40 at the chosen level
    SaveFailed = 3,           // the output file could not be written
    ArchiverUnavailable = 4,  // the archiver module cannot be loaded or has no Unlha
};

struct GenerateSettings {
    std::int32_t level = 1;  // ErrorCorrectionLevel 0 to 3
    std::int32_t version =
        0;  // requested version 1 to 40; after a symbol is written, the version used
    std::int32_t autoExtend = 1;        // never changed: the requested version is a minimum
    std::int32_t maskPattern = -1;      // -1 = chosen by penalty score
    std::int32_t moduleSize = 4;        // pixels per module, 1 to 20
    std::uint8_t* inputData = nullptr;  // the loaded input while a command runs, else null
    std::uint32_t inputLength = 0;      // bytes held in inputData
    std::string outputPath;             // the bitmap of the last save dialog
};

// The process's one record, shared by the generate, browse and view commands.
extern GenerateSettings generateSettings;

// The command-line tool's exit status for a result: the same number.
constexpr int ExitCode(GenerateStatus status) {
    return static_cast<int>(status);
}

// The closing message for a status, in UTF-8; for Ok it names `version`.
// Any value other than 1 to 4 gets the text of Ok. The dialog's, in Japanese
// under every locale.
std::string ClosingMessage(GenerateStatus status, int version);

// The same message in the user's language (translated_text.h): the command
// line's. Its catalog for Japanese gives exactly ClosingMessage's texts.
std::string TranslatedClosingMessage(GenerateStatus status, int version);
