// The two surfaces the function patterns and the format information are drawn on: the module
// bytes, and packed columns for the route that builds no module byte until the symbol is
// finished. A canvas sets a function module light or dark and tells whether one is set.
#pragma once

#include "always_inline.h"
#include "module_matrix.h"
#include "packed_lines.h"

// A function module is Function, with FunctionDark when dark.
struct ByteCanvas {
    ModuleMatrix& modules;
    int size;

    void Set(int x, int y, bool dark) {
        modules[x][y] =
            dark ? ModuleFlag::Function | ModuleFlag::FunctionDark : ModuleFlag::Function;
    }
    bool IsFunction(int x, int y) const { return (modules[x][y] & ModuleFlag::Function) != 0; }
    // `length` (up to 32) modules down column x from row y; bit r of darkBits is row y + r.
    void SetColumn(int x, int y, int length, std::uint32_t darkBits) {
        for (int r = 0; r < length; ++r) {
            Set(x, y + r, ((darkBits >> r) & 1) != 0);
        }
    }
};

// Column x of the symbol is line x; lane y is the module in row y.
struct PackedCanvas {
    PackedLines& free;  // 1 where a module is free for data
    PackedLines& dark;  // 1 where a function module is dark
    int size;

    void Set(int x, int y, bool isDark) {
        const std::uint64_t bit = std::uint64_t{1} << (y % 64);
        free.line[x + 1][y / 64] &= ~bit;
        dark.line[x + 1][y / 64] =
            isDark ? dark.line[x + 1][y / 64] | bit : dark.line[x + 1][y / 64] & ~bit;
    }
    bool IsFunction(int x, int y) const {
        return ((free.line[x + 1][y / 64] >> (y % 64)) & 1) == 0;
    }
    // `length` (up to 32) modules down column x from row y, in one or two words.
    VANTREL_ALWAYS_INLINE void SetColumn(int x, int y, int length, std::uint32_t darkBits) {
        const std::uint64_t run = (std::uint64_t{1} << length) - 1;
        const int w = y / 64;
        const int b = y % 64;
        SetLanes(x, w, run << b, std::uint64_t{darkBits} << b);
        if (b + length > 64) {
            SetLanes(x, w + 1, run >> (64 - b), std::uint64_t{darkBits} >> (64 - b));
        }
    }
    VANTREL_ALWAYS_INLINE void SetLanes(int x, int w, std::uint64_t lanes,
                                        std::uint64_t darkLanes) {
        free.line[x + 1][w] &= ~lanes;
        dark.line[x + 1][w] = (dark.line[x + 1][w] & ~lanes) | darkLanes;
    }
};

// The function modules of `version` as packed columns: `free` 1 for the modules left to data,
// `dark` 1 for the dark function modules, the format area reserved light. Guards cleared.
void DrawFunctionLines(int version, PackedLines& free, PackedLines& dark);

// Both copies of the format information for `level` and `mask`, and the dark module, into `dark`
// of a symbol of side n whose format area is reserved.
void DrawFormatLines(int level, int mask, int n, PackedLines& free, PackedLines& dark);
