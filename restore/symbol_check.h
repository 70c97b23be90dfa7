// Checking written symbols by restoring them in memory, the way --restore does, so that what
// is checked is what a user gets back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "failure_cause.h"

enum class SymbolCheck {
    Match,          // restoring gives exactly the expected bytes
    Mismatch,       // it gives other bytes, or the archive in it is damaged
    Unreadable,     // the image cannot be read, or holds not exactly one symbol
    ModuleMissing,  // the restore module could not be loaded, so nothing was checked
    OutOfMemory,    // memory ran short while checking, so nothing was checked
};

struct SymbolCheckResult {
    SymbolCheck check = SymbolCheck::Match;
    // Why the check is not Match, where more than the verdict is known: the image file's path
    // and the system's reason, or the restore module's words for what it read ("not readable
    // as an image: ...", "no QR Code found", "the archive in the QR Code is damaged: ..."); the
    // module's own cause when it cannot be loaded. Unknown for bytes that simply differ.
    FailureCause cause;
};

// Reads the image at `imagePath` back with the restore module and opens the symbol's payload:
// its member when `packed` (the input was packed into an archive), else its bytes as they are.
// `expected` is the input file's content. An image file is read up to the restore module's
// own limit, restoreImageBytesLimit, as --restore reads it.
SymbolCheckResult CheckSymbolFile(const std::string& imagePath,
                                  const std::vector<std::uint8_t>& expected, bool packed);

// The same for the files of a structured-append set (or the one file of an ordinary symbol):
// each file holds one symbol of the set, and the joined bytes restore to `expected`.
SymbolCheckResult CheckSymbolSetFiles(const std::vector<std::string>& imagePaths,
                                      const std::vector<std::uint8_t>& expected, bool packed);

// The recovery symbols' files of a set: each holds one ordinary symbol with exactly the bytes
// of its row in `expected` (row after row).
SymbolCheckResult CheckRecoveryFiles(const std::vector<std::string>& imagePaths,
                                     const std::vector<std::vector<std::uint8_t>>& expected);
