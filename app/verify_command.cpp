/*
 * Turns a read-back check of symbol files into an exit status and a single line of text. Both
 * entry points run their own check, then give its verdict and the first image's path to ResultOf,
 * which chooses status and wording. An empty list of images succeeds without a check.
 */
#include "verify_command.h"

#include "symbol_check.h"
#include "translated_text.h"

namespace {

// The verdict as the command's result: the line for `image`, and what the restore module or
// the file said after it.
CommandResult ResultOf(const SymbolCheckResult& checked, const std::string& image) {
    ExitStatus status = ExitStatus::Ok;
    std::string line;
    // A new verdict needs its own case here: without one, status stays Ok and line stays empty on
    // the way to Failed().
    switch (checked.check) {
        case SymbolCheck::Match:
            return Succeeded();
        case SymbolCheck::Mismatch:
            status = ExitStatus::VerifyMismatch;
            line = FormattedText(
                Translated("Verification failed: the data read from %s differs from the input"),
                image.c_str());
            break;
        case SymbolCheck::Unreadable:
            // Shares its status with Mismatch, so only the text tells the two apart.
            status = ExitStatus::VerifyMismatch;
            line = FormattedText(Translated("Verification failed: no QR Code can be read from %s"),
                                 image.c_str());
            break;
        case SymbolCheck::OutOfMemory:
            // The file is written, but could not be checked: the line says all there is.
            status = ExitStatus::SaveFailed;
            line = FormattedText(Translated("Cannot verify: not enough memory to read %s back"),
                                 image.c_str());
            break;
        case SymbolCheck::ModuleMissing:
            status = ExitStatus::ModuleUnavailable;
            line = Translated("Cannot verify");
            break;
    }
    // If the cause's path is the image a.png itself, an Unreadable line ends "read from a.png: "
    // plus Reason(); for another path Describe() follows the colon.
    if (checked.cause.Known() && checked.check != SymbolCheck::OutOfMemory) {
        // The line names the image already.
        line += ": " +
                (checked.cause.path == image ? checked.cause.Reason() : checked.cause.Describe());
    }
    FailureCause cause;
    cause.RecordText({}, line.c_str());
    return Failed(status, cause);
}

}  // namespace

CommandResult VerifySymbolFiles(const std::vector<std::string>& images,
                                const std::vector<std::uint8_t>& expected, bool packed) {
    // Must come before front(), which is undefined on an empty vector.
    if (images.empty()) {
        return Succeeded();
    }
    return ResultOf(CheckSymbolSetFiles(images, expected, packed), images.front());
}

CommandResult VerifyRecoveryFiles(const std::vector<std::string>& images,
                                  const std::vector<std::vector<std::uint8_t>>& rows) {
    if (images.empty()) {
        return Succeeded();
    }
    // A set is reported under its first image, even where a later file is at fault.
    return ResultOf(CheckRecoveryFiles(images, rows), images.front());
}
