// A side of the symbol as bit-packed lines, the form in which the masks are scored.
//
// Line t (a column or a row of the matrix) is stored at index t + 1 as lineWords 64-bit words;
// lane k of the line (the module k along it) is bit k % 64 of word k / 64. Index 0 and index
// n + 1 are light guard lines that stand for the edges, and lanes at or beyond n are 0, so a
// scan never needs to test for the border.
#pragma once

#include <cstdint>

#include "module_matrix.h"

inline constexpr int lineWords = (maxSymbolSize + 63) / 64;  // 3 words hold 177 lanes

struct PackedLines {
    std::uint64_t line[maxSymbolSize + 2][lineWords];
};

// Columns and rows side by side, the form in which the masks of symbols from 32 modules a side
// are scored: line t holds column t in lanes 0 to 255 (words 0 to 3) and row t in lanes 256 to
// 511 (words 4 to 7), stored at index t + 1 between light guard lines as in PackedLines. Words 3
// and 7 hold no module of any symbol and stay 0.
inline constexpr int sideBySideWords = 8;
inline constexpr int rowWordOffset = 4;

struct SideBySideLines {
    std::uint64_t line[maxSymbolSize + 2][sideBySideWords];
};

// The words a symbol of side n uses, and the lanes of word w that lie inside it.
constexpr int WordsFor(int n) {
    return (n + 63) / 64;
}
constexpr std::uint64_t LaneMask(int n, int w) {
    const int lanes = n - 64 * w;
    return lanes >= 64 ? ~std::uint64_t{0} : lanes <= 0 ? 0 : (std::uint64_t{1} << lanes) - 1;
}

// Packs the first n modules of every column of `modules` into `columns` (column x as line x):
// a lane is 1 where the module byte has any of `flags`, or, with `invert`, none of them.
// Guards and lanes beyond n are cleared.
void PackColumns(const ModuleMatrix& modules, int n, std::uint8_t flags, bool invert,
                 PackedLines& columns);

// rows := the transpose of columns, for a symbol of side n: lane x of row y is lane y of
// column x. Guards are cleared.
void TransposeLines(const PackedLines& columns, int n, PackedLines& rows);

// Clears the two guard lines of a symbol of side n.
void ClearGuards(PackedLines& lines, int n);
void ClearGuards(SideBySideLines& lines, int n);

// both := the columns of a symbol of side n and, transposed, its rows side by side, guards
// cleared.
void PlaceSideBySide(const PackedLines& columns, int n, SideBySideLines& both);

// TransposeLines into rows stored `stride` words apart from `rows` (row y at rows + (y + 1) *
// stride), writing the words the symbol uses and no guard.
void TransposeInto(const PackedLines& columns, int n, std::uint64_t* rows, int stride);
