// Checking a written symbol by restoring it in memory, the way --restore
// does, so that what is checked is what a user gets back.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SymbolCheck {
    Match,          // restoring gives exactly the expected bytes
    Mismatch,       // it gives other bytes, or the archive in it is damaged
    Unreadable,     // the image cannot be read, or holds not exactly one symbol
    ModuleMissing,  // the restore module could not be loaded, so nothing was checked
    OutOfMemory,    // memory ran short while checking, so nothing was checked
};

// Reads the image at `imagePath` back with the restore module and opens the
// symbol's payload: its member when `packed` (the input was packed into an
// archive), else its bytes as they are. `expected` is the input file's content.
SymbolCheck CheckSymbolFile(const std::string& imagePath, const std::vector<std::uint8_t>& expected,
                            bool packed);

// The same for the files of a structured-append set (or the one file of an ordinary symbol):
// each file holds one symbol of the set, and the joined bytes restore to `expected`.
SymbolCheck CheckSymbolSetFiles(const std::vector<std::string>& imagePaths,
                                const std::vector<std::uint8_t>& expected, bool packed);

// The recovery symbols' files of a set: each holds one ordinary symbol with exactly the bytes
// of its row in `expected` (row after row).
SymbolCheck CheckRecoveryFiles(const std::vector<std::string>& imagePaths,
                               const std::vector<std::vector<std::uint8_t>>& expected);

// Reports a check's result on standard error as the tool does, naming `imagePath`, and returns
// the exit status: 0 for Match, 70 when the image reads back wrong or not at all, 69 when the
// restore module is missing, 3 when memory ran short (the file is written but not checked).
int ReportSymbolCheck(SymbolCheck result, const std::string& imagePath);
