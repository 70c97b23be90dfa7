// Spot checks of the version table against figures of ISO/IEC 18004. Its internal consistency
// is checked at compile time next to the table; the peer oracle test checks every row in use.
#include <gtest/gtest.h>

#include <vector>

#include "version_table.h"

namespace {

// The row index is the version itself, so versionNumber catches a table shifted by one row.
TEST(EncoderVersionTable, RowsAtTheEndsOfTheRange) {
    const VersionInfo& v1 = versionTable[1];
    EXPECT_EQ(v1.versionNumber, 1);
    EXPECT_EQ(v1.totalCodewords, 26);
    // One entry per level in the order L, M, Q, H, counted in data codewords rather than message
    // bytes: the 19 of level L still include the mode and length bits, which leaves 17 bytes.
    EXPECT_EQ(std::vector<int>(v1.dataCapacity, v1.dataCapacity + 4),
              (std::vector<int>{19, 16, 13, 9}));
    EXPECT_EQ(v1.alignmentCount, 0);

    const VersionInfo& v40 = versionTable[40];
    EXPECT_EQ(v40.versionNumber, 40);
    EXPECT_EQ(v40.totalCodewords, 3706);
    EXPECT_EQ(std::vector<int>(v40.dataCapacity, v40.dataCapacity + 4),
              (std::vector<int>{2956, 2334, 1666, 1276}));
}

struct BlockCase {
    int version;
    int level;
    RsBlockGroup first;
    RsBlockGroup second;
};

// Each layout must add up to its row's figures. Version 40 level L gives 19 * 118 + 6 * 119 = 2956
// data codewords and 19 * 148 + 6 * 149 = 3706 in total. Blocks of the second group hold one data
// codeword more, with equally many for error correction (148 - 118 = 149 - 119 = 30).
TEST(EncoderVersionTable, BlockLayouts) {
    const BlockCase cases[] = {
        {1, ErrorCorrectionLevel::L, {1, 26, 19}, {0, 0, 0}},
        {1, ErrorCorrectionLevel::H, {1, 26, 9}, {0, 0, 0}},
        {5, ErrorCorrectionLevel::Q, {2, 33, 15}, {2, 34, 16}},
        {21, ErrorCorrectionLevel::M, {17, 68, 42}, {0, 0, 0}},
        {27, ErrorCorrectionLevel::L, {8, 152, 122}, {4, 153, 123}},
        {40, ErrorCorrectionLevel::L, {19, 148, 118}, {6, 149, 119}},
        {40, ErrorCorrectionLevel::H, {20, 45, 15}, {61, 46, 16}},
    };
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "version " << c.version << " level " << c.level);
        const RsBlockGroup& a = versionTable[c.version].firstBlockGroup[c.level];
        const RsBlockGroup& b = versionTable[c.version].secondBlockGroup[c.level];
        EXPECT_EQ(a.blockCount, c.first.blockCount);
        EXPECT_EQ(a.blockCodewords, c.first.blockCodewords);
        EXPECT_EQ(a.blockDataCodewords, c.first.blockDataCodewords);
        // Without a second group all three of its fields must be zero, not the count alone.
        EXPECT_EQ(b.blockCount, c.second.blockCount);
        EXPECT_EQ(b.blockCodewords, c.second.blockCodewords);
        EXPECT_EQ(b.blockDataCodewords, c.second.blockDataCodewords);
    }
}

// The last position is the side minus 7: version 7 has side 4 * 7 + 17 = 45, hence 38.
TEST(EncoderVersionTable, AlignmentPositionsLeaveOutTheSix) {
    const struct {
        int version;
        std::vector<int> positions;
    } cases[] = {
        {1, {}},
        {2, {18}},
        {6, {34}},
        {7, {22, 38}},
        {32, {34, 60, 86, 112, 138}},
        {36, {24, 50, 76, 102, 128, 154}},
        {40, {30, 58, 86, 114, 142, 170}},
    };
    for (const auto& c : cases) {
        const VersionInfo& row = versionTable[c.version];
        // Stops the test on a wrong count, because the count sets how far the array is read below.
        ASSERT_EQ(row.alignmentCount, static_cast<int>(c.positions.size())) << c.version;
        EXPECT_EQ(
            std::vector<int>(row.alignmentPositions, row.alignmentPositions + row.alignmentCount),
            c.positions)
            << "version " << c.version;
        // Unused slots must hold zero; version 40 fills all six, so nothing is left to check
        // there.
        for (int i = row.alignmentCount; i < 6; ++i) {
            EXPECT_EQ(row.alignmentPositions[i], 0) << "version " << c.version;
        }
    }
}

// Eight bits can count at most 255 bytes, which is enough only for the smallest group.
TEST(EncoderVersionTable, ByteCountIndicatorLengths) {
    EXPECT_EQ(byteCountBits[VersionGroup::Small], 8);
    EXPECT_EQ(byteCountBits[VersionGroup::Medium], 16);
    EXPECT_EQ(byteCountBits[VersionGroup::Large], 16);
}

}  // namespace
