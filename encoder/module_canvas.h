// The two surfaces the function patterns and the format information are drawn on: the module
// bytes, and packed columns for the route that builds no module byte until the symbol is
// finished. A canvas sets a function module light or dark and tells whether one is set.
#pragma once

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
};

// The function modules of `version` as packed columns: `free` 1 for the modules left to data,
// `dark` 1 for the dark function modules, the format area reserved light. Guards cleared.
void DrawFunctionLines(int version, PackedLines& free, PackedLines& dark);

// Both copies of the format information for `level` and `mask`, and the dark module, into `dark`
// of a symbol of side n whose format area is reserved.
void DrawFormatLines(int level, int mask, int n, PackedLines& free, PackedLines& dark);
