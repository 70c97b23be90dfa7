// The entry point of the symbol-check module, loaded by the command-line tool
// only when it is asked to check what it wrote.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "symbol_check.h"

// The module's library name (the file vantrel_check.so) and its one function.
inline constexpr const char* symbolCheckModuleName = "vantrel_check";
inline constexpr const char* symbolCheckFunctionName = "VantrelCheckSymbolFile";

// Returns a SymbolCheck value: CheckSymbolFile on the BMP at `bmpPath`.
extern "C" int VantrelCheckSymbolFile(const char* bmpPath, const unsigned char* expected,
                                      std::size_t expectedSize);

// Loads the module and checks the file with it; ModuleMissing when the module
// or its function cannot be loaded.
SymbolCheck CheckSymbolFileWithModule(const std::string& bmpPath,
                                      const std::vector<std::uint8_t>& expected);
