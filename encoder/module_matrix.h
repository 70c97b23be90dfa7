// The module matrix of a symbol and the flag bits its bytes carry while the
// symbol is built.
#pragma once

#include <cstdint>

// Side of a version-40 symbol: the matrix is always this large.
inline constexpr int maxSymbolSize = 177;

// modules[x][y]: x the column counted from the left, y the row from the top;
// stored column after column, so module (x, y) is byte x * 177 + y.
using ModuleMatrix = std::uint8_t[maxSymbolSize][maxSymbolSize];

// Layout of a module byte until the matrix is reduced to 0/1. A module is
// dark when (byte & (FunctionDark | MaskedBit)) != 0.
//   Function      the module belongs to a function pattern or the reserved
//                 format area: placement passes over it, masking leaves it alone
//   FunctionDark  the function module is dark (only together with Function)
//   DataBit       the codeword bit placed here is 1
//   MaskedBit     DataBit XOR the mask condition, recomputed by every ApplyMask
namespace ModuleFlag {
enum : std::uint8_t {
    MaskedBit = 0x01,
    DataBit = 0x02,
    FunctionDark = 0x10,
    Function = 0x20,
};
}  // namespace ModuleFlag
