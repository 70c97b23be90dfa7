// Function patterns and codeword placement, checked on the matrix as it is built.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <utility>
#include <vector>

#include "encoder_test_support.h"

namespace {

using Position = std::pair<int, int>;  // (x, y)

// A function module with FunctionDark clear is light, and a module that is still 0 belongs to no
// function pattern and is free for data.
constexpr std::uint8_t lightFunction = ModuleFlag::Function;
constexpr std::uint8_t darkFunction = ModuleFlag::Function | ModuleFlag::FunctionDark;

// Runs the function pattern stage alone. The record starts out full of junk, so the fields are set
// here by hand and the matrix is zeroed first; otherwise a leftover byte could pass for a pattern
// or hide a free module.
std::unique_ptr<SymbolEncoder> FunctionPatternsOf(int version) {
    auto e = NewDirtyEncoder();
    e->version = version;
    e->level = ErrorCorrectionLevel::L;
    e->symbolSize = 4 * version + 17;
    e->totalCodewords = versionTable[version].totalCodewords;
    std::memset(e->modules, 0, sizeof e->modules);
    e->PlaceFunctionPatterns();
    return e;
}

// Free modules left over once the whole codewords are placed. Versions 1, 7 to 13 and 35 to 40
// come out even and give 0.
int RemainderBits(int version) {
    if (version >= 2 && version <= 6) {
        return 7;
    }
    if ((version >= 14 && version <= 20) || (version >= 28 && version <= 34)) {
        return 3;
    }
    if (version >= 21 && version <= 27) {
        return 4;
    }
    return 0;
}

// Where each bit of the codeword sequence lands, in sequence order.
std::vector<Position> WalkOrder(int version) {
    auto e = FunctionPatternsOf(version);
    std::uint8_t prepared[maxSymbolSize][maxSymbolSize];
    std::memcpy(prepared, e->modules, sizeof prepared);
    std::vector<Position> order;
    // Each pass sets a single bit of the whole sequence, so the one module that turns up as data
    // shows where that bit lands, and order[bit] is its position.
    for (int bit = 0; bit < 8 * e->totalCodewords; ++bit) {
        // Brings back the bare function patterns, since the module marked in the pass before would
        // otherwise be counted again.
        std::memcpy(e->modules, prepared, sizeof prepared);
        std::memset(e->codewords, 0, sizeof e->codewords);
        // Bits go out most significant first: bit 10 is 0x80 >> 2 = 0x20 in codeword 1.
        e->codewords[bit / 8] = static_cast<std::uint8_t>(0x80 >> (bit % 8));
        e->PlaceCodewords();
        for (int x = 0; x < e->symbolSize; ++x) {
            for (int y = 0; y < e->symbolSize; ++y) {
                if (e->modules[x][y] == ModuleFlag::DataBit) {
                    order.emplace_back(x, y);
                }
            }
        }
        // A bit that lands nowhere or twice shifts every later index away from its bit number, so
        // the walk stops there.
        if (static_cast<int>(order.size()) != bit + 1) {
            ADD_FAILURE() << "bit " << bit << " did not land on exactly one module";
            break;
        }
    }
    return order;
}

TEST(EncoderFunctionPatterns, FreeModulesHoldTheCodewordsAndTheRemainder) {
    for (int version = 1; version <= 40; ++version) {
        auto e = FunctionPatternsOf(version);
        int free = 0;
        // The scan covers the full array, not just the symbol, to show that nothing is drawn past
        // the side.
        for (int x = 0; x < maxSymbolSize; ++x) {
            for (int y = 0; y < maxSymbolSize; ++y) {
                const bool inside = x < e->symbolSize && y < e->symbolSize;
                if (!inside) {
                    ASSERT_EQ(e->modules[x][y], 0) << x << "," << y;
                } else if (e->modules[x][y] == 0) {
                    ++free;
                } else {
                    ASSERT_TRUE(e->modules[x][y] == lightFunction ||
                                e->modules[x][y] == darkFunction);
                }
            }
        }
        // Version 2 has 44 codewords, so 8 * 44 + 7 = 359 modules must be free.
        EXPECT_EQ(free, 8 * versionTable[version].totalCodewords + RemainderBits(version))
            << "version " << version;
    }
}

// Tests the 5 x 5 square around the centre: the dark centre, a light ring at distance 1 and a dark
// ring at distance 2. The centre must lie at least two modules inside the array.
bool IsAlignmentPatternAt(const SymbolEncoder& e, int cx, int cy) {
    for (int dx = -2; dx <= 2; ++dx) {
        for (int dy = -2; dy <= 2; ++dy) {
            const bool ring = std::max(std::abs(dx), std::abs(dy)) == 1;
            if (e.modules[cx + dx][cy + dy] != (ring ? lightFunction : darkFunction)) {
                return false;
            }
        }
    }
    return true;
}

TEST(EncoderFunctionPatterns, AlignmentPatterns) {
    const struct {
        int version;
        std::vector<Position> centres;
    } cases[] = {
        {2, {{18, 18}}},
        {7, {{22, 6}, {6, 22}, {22, 22}, {22, 38}, {38, 22}, {38, 38}}},
    };
    for (const auto& c : cases) {
        auto e = FunctionPatternsOf(c.version);
        for (const Position& p : c.centres) {
            EXPECT_TRUE(IsAlignmentPatternAt(*e, p.first, p.second))
                << "version " << c.version << " at " << p.first << "," << p.second;
        }
    }
    // Version 2: the tries at (18, 6) and (6, 18) met finder patterns and drew nothing, so
    // the separators where their dark outer rings would have reached are still light.
    auto v2 = FunctionPatternsOf(2);
    // A pattern centred at (18, 6) would span x 16 to 20 and y 4 to 8, putting (20, 7) on its dark
    // outer ring. The next check mirrors this.
    EXPECT_EQ(v2->modules[20][7], lightFunction);
    EXPECT_EQ(v2->modules[7][20], lightFunction);
}

TEST(EncoderFunctionPatterns, TimingPatternsAndReservedFormatArea) {
    auto e = FunctionPatternsOf(1);
    // In version 1 the separators lie at 7 and 13, which leaves 8 to 12 for the timing patterns,
    // dark at even positions.
    for (int i = 8; i <= 12; ++i) {
        const std::uint8_t expected = i % 2 == 0 ? darkFunction : lightFunction;
        EXPECT_EQ(e->modules[i][6], expected) << i;
        EXPECT_EQ(e->modules[6][i], expected) << i;
    }
    // Column 8 and row 8 also carry the format area, but where the timing patterns cross them the
    // timing colour must stand.
    EXPECT_EQ(e->modules[8][6], darkFunction);
    EXPECT_EQ(e->modules[6][8], darkFunction);
    // The format area, the dark module's place included, is reserved light.
    for (const Position& p :
         std::vector<Position>{{8, 0}, {8, 8}, {0, 8}, {8, 13}, {8, 20}, {13, 8}, {20, 8}}) {
        EXPECT_EQ(e->modules[p.first][p.second], lightFunction) << p.first << "," << p.second;
    }
}

// Rebuilds the 18-bit version word from one of its two copies, which are transposes of each other.
// In version 8, with side 49, bit 3 has i = 1 and j = 0, so it is read at (1, 38) or (38, 1).
int ReadVersionBlock(const SymbolEncoder& e, bool topRightBlock) {
    const int s = e.symbolSize;
    int w = 0;
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            const std::uint8_t m =
                topRightBlock ? e.modules[s - 11 + j][i] : e.modules[i][s - 11 + j];
            // Light bits must be marked as function modules too, or data could be placed over
            // them.
            EXPECT_NE(m & ModuleFlag::Function, 0);
            if (m & ModuleFlag::FunctionDark) {
                w |= 1 << (3 * i + j);
            }
        }
    }
    return w;
}

TEST(EncoderFunctionPatterns, VersionInformation) {
    const struct {
        int version;
        int information;
    } cases[] = {{7, 0x07C94}, {8, 0x085BC}, {21, 0x15683}, {40, 0x28C69}};
    // The top six bits of each word are the version itself, as in 0x15683 >> 12 = 21; the lower
    // twelve are its check bits.
    for (const auto& c : cases) {
        auto e = FunctionPatternsOf(c.version);
        EXPECT_EQ(ReadVersionBlock(*e, false), c.information) << "version " << c.version;
        EXPECT_EQ(ReadVersionBlock(*e, true), c.information) << "version " << c.version;
    }
    // Version 7 by position: bit 0 at (0, 34), bit 17 at (5, 36), bit 14 at (4, 36).
    auto v7 = FunctionPatternsOf(7);
    EXPECT_EQ(v7->modules[0][34], lightFunction);  // bit 0 of 0x07C94 is 0
    EXPECT_EQ(v7->modules[5][36], lightFunction);  // bit 17 is 0 too
    EXPECT_EQ(v7->modules[4][36], darkFunction);   // bit 14
    // Version 6 has no version information: those modules carry data.
    auto v6 = FunctionPatternsOf(6);
    // Version 6 has side 41, so a block would begin at 41 - 11 = 30.
    EXPECT_EQ(v6->modules[0][30], 0);
    EXPECT_EQ(v6->modules[30][0], 0);
}

TEST(EncoderCodewordPlacement, Version1) {
    const auto order = WalkOrder(1);
    ASSERT_EQ(order.size(), 208u);
    const std::vector<Position> first9 = {{20, 20}, {19, 20}, {20, 19}, {19, 19}, {20, 18},
                                          {19, 18}, {20, 17}, {19, 17}, {20, 16}};
    EXPECT_EQ(std::vector<Position>(order.begin(), order.begin() + 9), first9);
    EXPECT_EQ(order.back(), Position(0, 12));
    // Downwards in the second pair, and past the timing column from (7, 9) to (5, 9).
    EXPECT_EQ(order[24], Position(18, 9));
    EXPECT_EQ(order[25], Position(17, 9));
    const auto at79 = std::find(order.begin(), order.end(), Position(7, 9));
    ASSERT_NE(at79, order.end());
    EXPECT_EQ(*(at79 - 1), Position(8, 9));
    EXPECT_EQ(*(at79 + 1), Position(5, 9));
}

TEST(EncoderCodewordPlacement, Version2AlignmentAndRemainder) {
    const auto order = WalkOrder(2);
    ASSERT_EQ(order.size(), 352u);
    // Columns 1 and 0 have rows 9 to 16 free, 16 modules. Nine take data, ending at (1, 13), and
    // seven remain.
    EXPECT_EQ(order.back(), Position(1, 13));
    // In the pair (16, 15), going up, the alignment pattern leaves rows 20 to 16 to column 15.
    const auto it = std::find(order.begin(), order.end(), Position(15, 21));
    ASSERT_NE(it, order.end());
    const std::vector<Position> expected = {{15, 21}, {15, 20}, {15, 19}, {15, 18},
                                            {15, 17}, {15, 16}, {16, 15}, {15, 15}};
    ASSERT_LE(it + 8, order.end());
    EXPECT_EQ(std::vector<Position>(it, it + 8), expected);

    // The seven remainder modules stay cleared, even when every bit placed is 1.
    auto e = FunctionPatternsOf(2);
    // The whole buffer is set, beyond version 2's 44 codewords as well, so a walk that ran on into
    // the remainder would leave marks there.
    std::memset(e->codewords, 0xFF, sizeof e->codewords);
    e->PlaceCodewords();
    for (const Position& p :
         std::vector<Position>{{0, 13}, {1, 14}, {0, 14}, {1, 15}, {0, 15}, {1, 16}, {0, 16}}) {
        EXPECT_EQ(e->modules[p.first][p.second], 0) << p.first << "," << p.second;
    }
}

}  // namespace
