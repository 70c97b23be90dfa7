// The symbol check as a run-time module: zxing-cpp is a large library, and
// only a run with --verify should pay for loading it.
#include <cstddef>
#include <cstdint>
#include <new>
#include <string>
#include <vector>

#include "symbol_check.h"
#include "symbol_check_module.h"

extern "C" __attribute__((visibility("default"))) int VantrelCheckSymbolFile(
    const char* bmpPath, const unsigned char* expected, std::size_t expectedSize) {
    // Nothing may be thrown across the module's C boundary.
    try {
        const std::vector<std::uint8_t> bytes(expected, expected + expectedSize);
        return static_cast<int>(CheckSymbolFile(bmpPath, bytes));
    } catch (...) {
        return static_cast<int>(SymbolCheck::Unreadable);
    }
}
