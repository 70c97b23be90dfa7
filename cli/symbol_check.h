// Checking a written symbol: the BMP is read back and decoded with zxing-cpp.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

enum class SymbolCheck {
    Match,          // the symbol decodes to exactly the expected bytes
    Mismatch,       // it decodes, to other bytes
    Unreadable,     // the file is no 1-bit BMP, or no QR Code is found in it
    ModuleMissing,  // the checking module could not be loaded, so nothing was checked
};

SymbolCheck CheckSymbolFile(const std::string& bmpPath, const std::vector<std::uint8_t>& expected);
