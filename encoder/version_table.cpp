// The per-version figures of QR Code model 2.
#include "version_table.h"

#include <iterator>

// clang-format off
// Source: ISO/IEC 18004:2015, Table 9 (error correction characteristics: codewords per version,
// data codewords per level, block structure) and Table E.1 of Annex E (alignment pattern
// row/column coordinates, the leading 6 left out).
constexpr VersionInfo versionTable[41] = {
    {0, 0, {0, 0, 0, 0}, 0, {0, 0, 0, 0, 0, 0},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {1, 26, {19, 16, 13, 9}, 0, {0, 0, 0, 0, 0, 0},
     {{1, 26, 19}, {1, 26, 16}, {1, 26, 13}, {1, 26, 9}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {2, 44, {34, 28, 22, 16}, 1, {18, 0, 0, 0, 0, 0},
     {{1, 44, 34}, {1, 44, 28}, {1, 44, 22}, {1, 44, 16}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {3, 70, {55, 44, 34, 26}, 1, {22, 0, 0, 0, 0, 0},
     {{1, 70, 55}, {1, 70, 44}, {2, 35, 17}, {2, 35, 13}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {4, 100, {80, 64, 48, 36}, 1, {26, 0, 0, 0, 0, 0},
     {{1, 100, 80}, {2, 50, 32}, {2, 50, 24}, {4, 25, 9}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {5, 134, {108, 86, 62, 46}, 1, {30, 0, 0, 0, 0, 0},
     {{1, 134, 108}, {2, 67, 43}, {2, 33, 15}, {2, 33, 11}},
     {{0, 0, 0}, {0, 0, 0}, {2, 34, 16}, {2, 34, 12}}},
    {6, 172, {136, 108, 76, 60}, 1, {34, 0, 0, 0, 0, 0},
     {{2, 86, 68}, {4, 43, 27}, {4, 43, 19}, {4, 43, 15}},
     {{0, 0, 0}, {0, 0, 0}, {0, 0, 0}, {0, 0, 0}}},
    {7, 196, {156, 124, 88, 66}, 2, {22, 38, 0, 0, 0, 0},
     {{2, 98, 78}, {4, 49, 31}, {2, 32, 14}, {4, 39, 13}},
     {{0, 0, 0}, {0, 0, 0}, {4, 33, 15}, {1, 40, 14}}},
    {8, 242, {194, 154, 110, 86}, 2, {24, 42, 0, 0, 0, 0},
     {{2, 121, 97}, {2, 60, 38}, {4, 40, 18}, {4, 40, 14}},
     {{0, 0, 0}, {2, 61, 39}, {2, 41, 19}, {2, 41, 15}}},
    {9, 292, {232, 182, 132, 100}, 2, {26, 46, 0, 0, 0, 0},
     {{2, 146, 116}, {3, 58, 36}, {4, 36, 16}, {4, 36, 12}},
     {{0, 0, 0}, {2, 59, 37}, {4, 37, 17}, {4, 37, 13}}},
    {10, 346, {274, 216, 154, 122}, 2, {28, 50, 0, 0, 0, 0},
     {{2, 86, 68}, {4, 69, 43}, {6, 43, 19}, {6, 43, 15}},
     {{2, 87, 69}, {1, 70, 44}, {2, 44, 20}, {2, 44, 16}}},
    {11, 404, {324, 254, 180, 140}, 2, {30, 54, 0, 0, 0, 0},
     {{4, 101, 81}, {1, 80, 50}, {4, 50, 22}, {3, 36, 12}},
     {{0, 0, 0}, {4, 81, 51}, {4, 51, 23}, {8, 37, 13}}},
    {12, 466, {370, 290, 206, 158}, 2, {32, 58, 0, 0, 0, 0},
     {{2, 116, 92}, {6, 58, 36}, {4, 46, 20}, {7, 42, 14}},
     {{2, 117, 93}, {2, 59, 37}, {6, 47, 21}, {4, 43, 15}}},
    {13, 532, {428, 334, 244, 180}, 2, {34, 62, 0, 0, 0, 0},
     {{4, 133, 107}, {8, 59, 37}, {8, 44, 20}, {12, 33, 11}},
     {{0, 0, 0}, {1, 60, 38}, {4, 45, 21}, {4, 34, 12}}},
    {14, 581, {461, 365, 261, 197}, 3, {26, 46, 66, 0, 0, 0},
     {{3, 145, 115}, {4, 64, 40}, {11, 36, 16}, {11, 36, 12}},
     {{1, 146, 116}, {5, 65, 41}, {5, 37, 17}, {5, 37, 13}}},
    {15, 655, {523, 415, 295, 223}, 3, {26, 48, 70, 0, 0, 0},
     {{5, 109, 87}, {5, 65, 41}, {5, 54, 24}, {11, 36, 12}},
     {{1, 110, 88}, {5, 66, 42}, {7, 55, 25}, {7, 37, 13}}},
    {16, 733, {589, 453, 325, 253}, 3, {26, 50, 74, 0, 0, 0},
     {{5, 122, 98}, {7, 73, 45}, {15, 43, 19}, {3, 45, 15}},
     {{1, 123, 99}, {3, 74, 46}, {2, 44, 20}, {13, 46, 16}}},
    {17, 815, {647, 507, 367, 283}, 3, {30, 54, 78, 0, 0, 0},
     {{1, 135, 107}, {10, 74, 46}, {1, 50, 22}, {2, 42, 14}},
     {{5, 136, 108}, {1, 75, 47}, {15, 51, 23}, {17, 43, 15}}},
    {18, 901, {721, 563, 397, 313}, 3, {30, 56, 82, 0, 0, 0},
     {{5, 150, 120}, {9, 69, 43}, {17, 50, 22}, {2, 42, 14}},
     {{1, 151, 121}, {4, 70, 44}, {1, 51, 23}, {19, 43, 15}}},
    {19, 991, {795, 627, 445, 341}, 3, {30, 58, 86, 0, 0, 0},
     {{3, 141, 113}, {3, 70, 44}, {17, 47, 21}, {9, 39, 13}},
     {{4, 142, 114}, {11, 71, 45}, {4, 48, 22}, {16, 40, 14}}},
    {20, 1085, {861, 669, 485, 385}, 3, {34, 62, 90, 0, 0, 0},
     {{3, 135, 107}, {3, 67, 41}, {15, 54, 24}, {15, 43, 15}},
     {{5, 136, 108}, {13, 68, 42}, {5, 55, 25}, {10, 44, 16}}},
    {21, 1156, {932, 714, 512, 406}, 4, {28, 50, 72, 94, 0, 0},
     {{4, 144, 116}, {17, 68, 42}, {17, 50, 22}, {19, 46, 16}},
     {{4, 145, 117}, {0, 0, 0}, {6, 51, 23}, {6, 47, 17}}},
    {22, 1258, {1006, 782, 568, 442}, 4, {26, 50, 74, 98, 0, 0},
     {{2, 139, 111}, {17, 74, 46}, {7, 54, 24}, {34, 37, 13}},
     {{7, 140, 112}, {0, 0, 0}, {16, 55, 25}, {0, 0, 0}}},
    {23, 1364, {1094, 860, 614, 464}, 4, {30, 54, 78, 102, 0, 0},
     {{4, 151, 121}, {4, 75, 47}, {11, 54, 24}, {16, 45, 15}},
     {{5, 152, 122}, {14, 76, 48}, {14, 55, 25}, {14, 46, 16}}},
    {24, 1474, {1174, 914, 664, 514}, 4, {28, 54, 80, 106, 0, 0},
     {{6, 147, 117}, {6, 73, 45}, {11, 54, 24}, {30, 46, 16}},
     {{4, 148, 118}, {14, 74, 46}, {16, 55, 25}, {2, 47, 17}}},
    {25, 1588, {1276, 1000, 718, 538}, 4, {32, 58, 84, 110, 0, 0},
     {{8, 132, 106}, {8, 75, 47}, {7, 54, 24}, {22, 45, 15}},
     {{4, 133, 107}, {13, 76, 48}, {22, 55, 25}, {13, 46, 16}}},
    {26, 1706, {1370, 1062, 754, 596}, 4, {30, 58, 86, 114, 0, 0},
     {{10, 142, 114}, {19, 74, 46}, {28, 50, 22}, {33, 46, 16}},
     {{2, 143, 115}, {4, 75, 47}, {6, 51, 23}, {4, 47, 17}}},
    {27, 1828, {1468, 1128, 808, 628}, 4, {34, 62, 90, 118, 0, 0},
     {{8, 152, 122}, {22, 73, 45}, {8, 53, 23}, {12, 45, 15}},
     {{4, 153, 123}, {3, 74, 46}, {26, 54, 24}, {28, 46, 16}}},
    {28, 1921, {1531, 1193, 871, 661}, 5, {26, 50, 74, 98, 122, 0},
     {{3, 147, 117}, {3, 73, 45}, {4, 54, 24}, {11, 45, 15}},
     {{10, 148, 118}, {23, 74, 46}, {31, 55, 25}, {31, 46, 16}}},
    {29, 2051, {1631, 1267, 911, 701}, 5, {30, 54, 78, 102, 126, 0},
     {{7, 146, 116}, {21, 73, 45}, {1, 53, 23}, {19, 45, 15}},
     {{7, 147, 117}, {7, 74, 46}, {37, 54, 24}, {26, 46, 16}}},
    {30, 2185, {1735, 1373, 985, 745}, 5, {26, 52, 78, 104, 130, 0},
     {{5, 145, 115}, {19, 75, 47}, {15, 54, 24}, {23, 45, 15}},
     {{10, 146, 116}, {10, 76, 48}, {25, 55, 25}, {25, 46, 16}}},
    {31, 2323, {1843, 1455, 1033, 793}, 5, {30, 56, 82, 108, 134, 0},
     {{13, 145, 115}, {2, 74, 46}, {42, 54, 24}, {23, 45, 15}},
     {{3, 146, 116}, {29, 75, 47}, {1, 55, 25}, {28, 46, 16}}},
    {32, 2465, {1955, 1541, 1115, 845}, 5, {34, 60, 86, 112, 138, 0},
     {{17, 145, 115}, {10, 74, 46}, {10, 54, 24}, {19, 45, 15}},
     {{0, 0, 0}, {23, 75, 47}, {35, 55, 25}, {35, 46, 16}}},
    {33, 2611, {2071, 1631, 1171, 901}, 5, {30, 58, 86, 114, 142, 0},
     {{17, 145, 115}, {14, 74, 46}, {29, 54, 24}, {11, 45, 15}},
     {{1, 146, 116}, {21, 75, 47}, {19, 55, 25}, {46, 46, 16}}},
    {34, 2761, {2191, 1725, 1231, 961}, 5, {34, 62, 90, 118, 146, 0},
     {{13, 145, 115}, {14, 74, 46}, {44, 54, 24}, {59, 46, 16}},
     {{6, 146, 116}, {23, 75, 47}, {7, 55, 25}, {1, 47, 17}}},
    {35, 2876, {2306, 1812, 1286, 986}, 6, {30, 54, 78, 102, 126, 150},
     {{12, 151, 121}, {12, 75, 47}, {39, 54, 24}, {22, 45, 15}},
     {{7, 152, 122}, {26, 76, 48}, {14, 55, 25}, {41, 46, 16}}},
    {36, 3034, {2434, 1914, 1354, 1054}, 6, {24, 50, 76, 102, 128, 154},
     {{6, 151, 121}, {6, 75, 47}, {46, 54, 24}, {2, 45, 15}},
     {{14, 152, 122}, {34, 76, 48}, {10, 55, 25}, {64, 46, 16}}},
    {37, 3196, {2566, 1992, 1426, 1096}, 6, {28, 54, 80, 106, 132, 158},
     {{17, 152, 122}, {29, 74, 46}, {49, 54, 24}, {24, 45, 15}},
     {{4, 153, 123}, {14, 75, 47}, {10, 55, 25}, {46, 46, 16}}},
    {38, 3362, {2702, 2102, 1502, 1142}, 6, {32, 58, 84, 110, 136, 162},
     {{4, 152, 122}, {13, 74, 46}, {48, 54, 24}, {42, 45, 15}},
     {{18, 153, 123}, {32, 75, 47}, {14, 55, 25}, {32, 46, 16}}},
    {39, 3532, {2812, 2216, 1582, 1222}, 6, {26, 54, 82, 110, 138, 166},
     {{20, 147, 117}, {40, 75, 47}, {43, 54, 24}, {10, 45, 15}},
     {{4, 148, 118}, {7, 76, 48}, {22, 55, 25}, {67, 46, 16}}},
    {40, 3706, {2956, 2334, 1666, 1276}, 6, {30, 58, 86, 114, 142, 170},
     {{19, 148, 118}, {18, 75, 47}, {34, 54, 24}, {20, 45, 15}},
     {{6, 149, 119}, {31, 76, 48}, {34, 55, 25}, {61, 46, 16}}},
};
// clang-format on

// The table is checked where it is written: every stage relies on these properties, and a
// mistyped figure fails the build instead of producing an unreadable symbol.
namespace {

// Linear search of eccCodewordCounts, whose entries are the counts that have generator polynomials
// and product tables. BlocksFitTheCoder uses it to prove that the table needs no count outside the
// list, and EccCountsAreUsed proves the reverse, so together they keep list and table equal as
// sets. Adding a row with a new count therefore means extending the list as well.
constexpr bool IsEccCount(int e) {
    for (int allowed : eccCodewordCounts) {
        if (e == allowed) {
            return true;
        }
    }
    return false;
}

// The list holds no count that no block uses, in ascending order.
constexpr bool EccCountsAreUsed() {
    for (int i = 0; i < static_cast<int>(std::size(eccCodewordCounts)); ++i) {
        // The first entry has no predecessor, hence the guard on i. An equal neighbour is refused
        // as well as a smaller one, so a duplicated count fails here.
        if (i > 0 && eccCodewordCounts[i] <= eccCodewordCounts[i - 1]) {
            return false;
        }
        bool used = false;
        // The search starts at version 1 because row 0 is all zero and describes no symbol.
        for (int v = 1; v <= 40; ++v) {
            for (int level = 0; level < 4; ++level) {
                // Looking at the first group is enough: BlocksAddUp requires a non-empty second
                // group to be one codeword longer in both total and data, which leaves the
                // difference, the error correction count, the same.
                const RsBlockGroup& a = versionTable[v].firstBlockGroup[level];
                // The count is not stored in the table but derived as block length less data
                // length: version 1 at level L gives 26 - 19 = 7, which marks the first list entry
                // as used.
                used = used || a.blockCodewords - a.blockDataCodewords == eccCodewordCounts[i];
            }
        }
        if (!used) {
            return false;
        }
    }
    return true;
}

// Checks one level of a row against its own totals, so that splitting the data into blocks and
// interleaving them uses up exactly the codewords the symbol has. Version 5 at level Q shows both
// sums: 2 * 33 + 2 * 34 = 134 codewords, of which 2 * 15 + 2 * 16 = 62 are data.
constexpr bool BlocksAddUp(const VersionInfo& row, int level) {
    const RsBlockGroup& a = row.firstBlockGroup[level];
    const RsBlockGroup& b = row.secondBlockGroup[level];
    // Only the second group may be empty. The error correction count of a level is read from the
    // first group, here and in the checks around this one, so that group must describe real
    // blocks.
    if (a.blockCount < 1) {
        return false;
    }
    // An empty second group contributes 0, so rows with one block length and rows with two go
    // through the same sum.
    if (a.blockCount * a.blockCodewords + b.blockCount * b.blockCodewords != row.totalCodewords) {
        return false;
    }
    if (a.blockCount * a.blockDataCodewords + b.blockCount * b.blockDataCodewords !=
        row.dataCapacity[level]) {
        return false;
    }
    // The sums above cannot notice stray lengths in an empty group, because a block count of 0
    // multiplies them away. They are required to be 0 here, so that an empty group is all zero.
    if (b.blockCount == 0) {
        return b.blockCodewords == 0 && b.blockDataCodewords == 0;
    }
    // One codeword longer, with the same number of error correction codewords.
    return b.blockCodewords == a.blockCodewords + 1 &&
           b.blockDataCodewords == a.blockDataCodewords + 1;
}

// Checks one level against the limits of the division: a tabled error correction count and a block
// that fits the work buffer. SymbolEncoder::eccWork has 124 bytes, for 123 data codewords and one
// zero, so raising the limit of 123 here means enlarging that buffer too.
constexpr bool BlocksFitTheCoder(const VersionInfo& row, int level) {
    const RsBlockGroup& a = row.firstBlockGroup[level];
    const RsBlockGroup& b = row.secondBlockGroup[level];
    // When the second group exists its blocks are the longer ones, so testing it covers both
    // groups. When it is empty its lengths are 0 and would pass the limits without testing
    // anything, hence the fallback to the first group.
    const RsBlockGroup& longest = b.blockCount > 0 ? b : a;
    // Version 27 at level L reaches both limits: its first group gives 152 - 122 = 30, a listed
    // count, and its second group has blocks of 153 codewords with 123 of data.
    return IsEccCount(a.blockCodewords - a.blockDataCodewords) && longest.blockCodewords <= 153 &&
           longest.blockDataCodewords <= 123;
}

// Annex E spaces the stored coordinates evenly, the last one on the centre of the finder
// patterns' outer column (side - 7); only the step from 6 to the first may differ.
constexpr bool AlignmentPositionsAreSound(const VersionInfo& row) {
    const int v = row.versionNumber;
    // Integer division adds one coordinate every seven versions: versions 2 to 6 have 1, version 7
    // has 2 and version 40 has 40 / 7 + 1 = 6, which fills the array. Version 1 has no alignment
    // pattern and needs its own case, since the formula would give 1.
    const int expectedCount = v == 1 ? 0 : v / 7 + 1;
    // This comes before the loops because the count is used as an index below; once it matches, it
    // lies between 0 and 6.
    if (row.alignmentCount != expectedCount) {
        return false;
    }
    for (int i = row.alignmentCount; i < 6; ++i) {
        if (row.alignmentPositions[i] != 0) {
            return false;
        }
    }
    // Version 1 must leave here: the next check reads the entry at alignmentCount - 1, which would
    // be index -1.
    if (row.alignmentCount == 0) {
        return true;
    }
    const int* p = row.alignmentPositions;
    // The side is 4 * v + 17, so version 7 with side 45 must end at 38, and version 40 with side
    // 177 at 170.
    if (p[row.alignmentCount - 1] != 4 * v + 17 - 7) {
        return false;
    }
    for (int i = 0; i < row.alignmentCount; ++i) {
        // An alignment pattern reaches two modules to each side of its centre, so centres four
        // apart would share a line of modules. Requiring more than 6 + 4 keeps the first stored
        // coordinate clear of the patterns centred on 6; being even as well, the smallest value
        // accepted is 12.
        if (p[i] % 2 != 0 || p[i] <= 6 + 4) {
            return false;
        }
        // The step from the first to the second coordinate is the reference, so comparison starts
        // at the third. Version 36 has 24, 50, 76, 102, 128 and 154: each step is 26, while the
        // step from 6 to 24 is 18 and is not tested.
        if (i > 1 && p[i] - p[i - 1] != p[1] - p[0]) {
            return false;
        }
    }
    return true;
}

// Runs the row checks over versions 1 to 40 and adds the comparisons between neighbouring versions
// and between levels. It is evaluated in a static_assert, so it costs nothing at run time.
constexpr bool TableIsSound() {
    for (int v = 1; v <= 40; ++v) {
        const VersionInfo& row = versionTable[v];
        // The row's number is compared with its index first, because the alignment check computes
        // the side and the expected count from versionNumber. A row inserted or dropped by mistake
        // shows up here.
        if (row.versionNumber != v || !AlignmentPositionsAreSound(row)) {
            return false;
        }
        for (int level = 0; level < 4; ++level) {
            // The order matters for the reasoning: BlocksFitTheCoder takes the error correction
            // count from the first group alone, which speaks for the second group only once
            // BlocksAddUp has held.
            if (!BlocksAddUp(row, level) || !BlocksFitTheCoder(row, level)) {
                return false;
            }
            // Capacity grows strictly, so the first version that holds the data is the smallest.
            if (v > 1 && row.dataCapacity[level] <= versionTable[v - 1].dataCapacity[level]) {
                // The comparison is made separately for each level; at level L the first three
                // versions hold 19, 34 and 55 data codewords. Equal capacities are refused too.
                return false;
            }
        }
        // Each level protects more than the one before it.
        for (int level = 1; level < 4; ++level) {
            // The total is the same for all four levels of a row, so less data means more error
            // correction: version 1 holds 19, 16, 13 and 9 data codewords out of 26, leaving 7,
            // 10, 13 and 17.
            if (row.dataCapacity[level] >= row.dataCapacity[level - 1]) {
                return false;
            }
        }
    }
    return true;
}

static_assert(TableIsSound());
static_assert(EccCountsAreUsed());
// TableIsSound compares a total only with the blocks of its own row, so the two ends are pinned
// here as plain figures. The second one is the size of SymbolEncoder::codewords and the basis of
// its placementBits.
static_assert(versionTable[1].totalCodewords == 26 && versionTable[40].totalCodewords == 3706);
// Capacity grows with the version and falls with the level, so this entry is the largest in the
// table, and it is the size of SymbolEncoder::dataCodewords. If it changes, that buffer has to
// change with it.
static_assert(versionTable[40].dataCapacity[ErrorCorrectionLevel::L] == 2956);

}  // namespace
