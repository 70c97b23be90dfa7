// The eight data mask patterns as constant tables, for every place that masks or scores.
//
// Every mask condition repeats every 12 modules along rows and columns (the periods are 2, 3, 4
// and 6), so a column of the condition depends on x mod 12 only, and a row on y mod 12 only.
#pragma once

#include <array>
#include <cstdint>

#include "module_matrix.h"
#include "packed_lines.h"

namespace mask_patterns_detail {

// The condition of `mask` for row i and column j: where it holds, the data module is inverted.
constexpr bool Inverts(int mask, int i, int j) {
    switch (mask) {
        case 0:
            return (i + j) % 2 == 0;
        case 1:
            return i % 2 == 0;
        case 2:
            return j % 3 == 0;
        case 3:
            return (i + j) % 3 == 0;
        case 4:
            return (i / 2 + j / 3) % 2 == 0;
        case 5:
            return (i * j) % 2 + (i * j) % 3 == 0;
        case 6:
            return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
        default:
            return ((i * j) % 3 + (i + j) % 2) % 2 == 0;
    }
}

inline constexpr int period = 12;

using ColumnBytes = std::array<std::array<std::array<std::uint8_t, maxSymbolSize>, period>, 8>;
using LineBits = std::array<std::array<std::array<std::uint64_t, lineWords>, period>, 8>;

constexpr ColumnBytes BuildColumnBytes() {
    ColumnBytes table{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int x = 0; x < period; ++x) {
            for (int y = 0; y < maxSymbolSize; ++y) {
                table[mask][x][y] = Inverts(mask, y, x) ? 1 : 0;
            }
        }
    }
    return table;
}

// alongColumns: lanes are rows y of column x (x mod 12 indexes the table); otherwise lanes are
// columns x of row y.
constexpr LineBits BuildLineBits(bool alongColumns) {
    LineBits table{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int line = 0; line < period; ++line) {
            for (int lane = 0; lane < maxSymbolSize; ++lane) {
                const bool inverts =
                    alongColumns ? Inverts(mask, lane, line) : Inverts(mask, line, lane);
                if (inverts) {
                    table[mask][line][lane / 64] |= std::uint64_t{1} << (lane % 64);
                }
            }
        }
    }
    return table;
}

}  // namespace mask_patterns_detail

// maskColumnBytes[mask][x % 12][y]: 1 where the mask inverts module (x, y).
inline constexpr mask_patterns_detail::ColumnBytes maskColumnBytes =
    mask_patterns_detail::BuildColumnBytes();

// maskColumnBits[mask][x % 12]: the same column as packed lanes (bit y); maskRowBits[mask][y % 12]
// the row y as packed lanes (bit x).
inline constexpr mask_patterns_detail::LineBits maskColumnBits =
    mask_patterns_detail::BuildLineBits(true);
inline constexpr mask_patterns_detail::LineBits maskRowBits =
    mask_patterns_detail::BuildLineBits(false);

namespace mask_patterns_detail {

using MergedBits = std::array<std::array<std::uint64_t, period>, 8>;

constexpr MergedBits BuildMergedBits() {
    MergedBits table{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int line = 0; line < period; ++line) {
            table[mask][line] =
                (maskColumnBits[mask][line][0] & 0xFFFFFFFFu) | (maskRowBits[mask][line][0] << 32);
        }
    }
    return table;
}

}  // namespace mask_patterns_detail

// For symbols of fewer than 32 modules a side, whose columns and rows share one word (columns in
// lanes 0 to 31, rows in lanes 32 to 63): line t of both under mask m is maskMergedBits[m][t % 12].
inline constexpr mask_patterns_detail::MergedBits maskMergedBits =
    mask_patterns_detail::BuildMergedBits();

namespace mask_patterns_detail {

using SideBySideBits =
    std::array<std::array<std::array<std::uint64_t, sideBySideWords>, period>, 8>;

constexpr SideBySideBits BuildSideBySideBits() {
    SideBySideBits table{};
    for (int mask = 0; mask < 8; ++mask) {
        for (int line = 0; line < period; ++line) {
            for (int w = 0; w < lineWords; ++w) {
                table[mask][line][w] = maskColumnBits[mask][line][w];
                table[mask][line][rowWordOffset + w] = maskRowBits[mask][line][w];
            }
        }
    }
    return table;
}

}  // namespace mask_patterns_detail

// For SideBySideLines: line t under mask m is maskSideBySideBits[m][t % 12] (the column t's
// pattern in words 0 to 3, the row t's in words 4 to 7).
inline constexpr mask_patterns_detail::SideBySideBits maskSideBySideBits =
    mask_patterns_detail::BuildSideBySideBits();

static_assert(maskColumnBytes[0][0][0] == 1 && maskColumnBytes[0][1][0] == 0);
static_assert(maskColumnBytes[2][3][5] == 1 && maskColumnBytes[2][4][5] == 0);
// Mask 1 inverts the even rows: along a column that is every other lane.
static_assert(maskColumnBits[1][7][0] == 0x5555555555555555u);
static_assert(maskRowBits[1][0][0] == ~std::uint64_t{0} && maskRowBits[1][1][0] == 0);
