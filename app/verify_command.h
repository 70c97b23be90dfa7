// --verify: the symbols just written, read back and restored in memory as --restore would
// restore them, against the bytes they were written from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "command_result.h"

// Ok when restoring the files `images` (one ordinary symbol, or the data members of a set in
// their order) gives `expected`: the input file itself when `packed` (it was packed into an
// archive), else the bytes encoded. Otherwise VerifyMismatch when they read back wrong or not
// at all, ModuleUnavailable when the restore module cannot be loaded, and SaveFailed when
// memory ran short (the files are written, but unchecked); the cause is the line that says so,
// naming the first image, with the restore module's reason after it where it gave one.
CommandResult VerifySymbolFiles(const std::vector<std::string>& images,
                                const std::vector<std::uint8_t>& expected, bool packed);

// The same for a set's recovery symbols: each of `images` holds one ordinary symbol with
// exactly the bytes of its row in `rows`.
CommandResult VerifyRecoveryFiles(const std::vector<std::string>& images,
                                  const std::vector<std::vector<std::uint8_t>>& rows);
