// Reed-Solomon error correction and the interleaving of blocks.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "one_path_each.h"
#include "wide_division.h"

namespace {

// GF(256) with 0x11D, multiplied bit by bit: independent of the encoder's tables.
std::uint8_t Multiply(std::uint8_t a, std::uint8_t b) {
    unsigned product = 0;
    for (int i = 0; i < 8; ++i) {
        if ((b >> i) & 1) {
            product ^= static_cast<unsigned>(a) << i;
        }
    }
    for (int i = 15; i >= 8; --i) {
        if ((product >> i) & 1) {
            product ^= 0x11Du << (i - 8);
        }
    }
    return static_cast<std::uint8_t>(product);
}

// A codeword block, first codeword at the highest power, is a multiple of the generator when
// it vanishes at alpha^0 .. alpha^(e-1).
bool VanishesAtTheGeneratorRoots(const std::vector<std::uint8_t>& block, int e) {
    std::uint8_t root = 1;
    for (int i = 0; i < e; ++i) {
        std::uint8_t value = 0;
        for (std::uint8_t c : block) {
            value = static_cast<std::uint8_t>(Multiply(value, root) ^ c);
        }
        if (value != 0) {
            return false;
        }
        root = Multiply(root, 2);
    }
    return true;
}

std::vector<std::uint8_t> Ecc(const std::vector<std::uint8_t>& data, int e) {
    auto encoder = NewDirtyEncoder();
    std::memset(encoder->eccWork, 0, sizeof encoder->eccWork);
    std::memcpy(encoder->eccWork, data.data(), data.size());
    encoder->ComputeEcc(encoder->eccWork, static_cast<int>(data.size()), e);
    return std::vector<std::uint8_t>(encoder->eccWork, encoder->eccWork + e);
}

TEST(EncoderErrorCorrection, KnownBlocks) {
    const struct {
        std::vector<std::uint8_t> data;
        int e;
        std::vector<std::uint8_t> ecc;
    } cases[] = {
        {{0x10, 0x20, 0x0C, 0x56, 0x61, 0x80, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC,
          0x11},
         10,
         {0xA5, 0x24, 0xD4, 0xC1, 0xED, 0x36, 0xC7, 0x87, 0x2C, 0x55}},
        {{0x40, 0x36, 0x16, 0x26, 0x30, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11, 0xEC, 0x11,
          0xEC},
         10,
         {0x69, 0xE9, 0xF2, 0x4F, 0x70, 0x16, 0xA7, 0x87, 0xAB, 0xB7}},
        {std::vector<std::uint8_t>(19, 0), 7, std::vector<std::uint8_t>(7, 0)},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Ecc(c.data, c.e), c.ecc);
    }
}

// Version 1 at level M puts its one block into the symbol as it stands.
TEST(EncoderErrorCorrection, SingleBlockSequence) {
    const std::uint8_t abc[] = {0x61, 0x62, 0x63};
    auto e = NewDirtyEncoder();
    ASSERT_EQ(e->Encode(ErrorCorrectionLevel::M, 0, 1, -1, abc, 3), 1);
    ASSERT_EQ(e->totalCodewords, 26);
    EXPECT_EQ(
        std::vector<std::uint8_t>(e->codewords + 16, e->codewords + 26),
        (std::vector<std::uint8_t>{0x69, 0xE9, 0xF2, 0x4F, 0x70, 0x16, 0xA7, 0x87, 0xAB, 0xB7}));
    EXPECT_EQ(std::memcmp(e->codewords, e->dataCodewords, 16), 0);
}

// Data codewords numbered 1, 2, 3, ... show where each one is interleaved to.
TEST(EncoderErrorCorrection, Version5QInterleaving) {
    auto e = NewDirtyEncoder();
    e->level = ErrorCorrectionLevel::Q;
    e->version = 5;
    for (int i = 0; i < 62; ++i) {
        e->dataCodewords[i] = static_cast<std::uint8_t>(i + 1);
    }
    e->AddErrorCorrection();
    ASSERT_EQ(e->totalCodewords, 134);
    // Blocks start at data codewords 0, 15, 30 and 46.
    EXPECT_EQ(std::vector<int>(e->codewords, e->codewords + 8),
              (std::vector<int>{1, 16, 31, 47, 2, 17, 32, 48}));
    EXPECT_EQ(e->codewords[56], 15);  // the 15th codeword of each block
    EXPECT_EQ(e->codewords[59], 61);
    EXPECT_EQ(e->codewords[60], 46);  // then the 16th of the two longer blocks
    EXPECT_EQ(e->codewords[61], 62);
    // The error correction follows from index 62, block after block per position.
    const std::vector<std::uint8_t> block2(e->dataCodewords + 30, e->dataCodewords + 46);
    const auto ecc2 = Ecc(block2, 18);
    for (int l = 0; l < 18; ++l) {
        EXPECT_EQ(e->codewords[62 + 4 * l + 2], ecc2[l]) << l;
    }
}

// Routes the division through one path for the length of a test: the product tables, or all
// blocks at once in vector lanes where this processor has the instructions.
class EncoderDivisionPaths
    : public OnePathEach<DivisionPath, SelectDivisionPath, SelectedDivisionPath, DivisionPathName> {
};

std::string DivisionTestName(const testing::TestParamInfo<DivisionPath>& info) {
    constexpr const char* names[] = {"Tables", "Avx2", "Gfni", "GfniAvx512"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryPath, EncoderDivisionPaths,
                         testing::Values(DivisionPath::Tables, DivisionPath::Avx2,
                                         DivisionPath::Gfni, DivisionPath::GfniAvx512),
                         DivisionTestName);

// For every version and level: the sequence splits back into blocks that each are codewords of
// the Reed-Solomon code, holding the data in order.
TEST_P(EncoderDivisionPaths, EveryBlockOfEveryVersionIsACodeword) {
    for (int version = 1; version <= 40; ++version) {
        for (int level = 0; level < 4; ++level) {
            SCOPED_TRACE(testing::Message() << "version " << version << " level " << level);
            const VersionInfo& row = versionTable[version];
            const RsBlockGroup groups[2] = {row.firstBlockGroup[level],
                                            row.secondBlockGroup[level]};
            auto e = NewDirtyEncoder();
            e->level = level;
            e->version = version;
            const auto data = SeededBytes(row.dataCapacity[level], 100u * version + level);
            std::memcpy(e->dataCodewords, data.data(), data.size());
            e->AddErrorCorrection();
            ASSERT_EQ(e->totalCodewords, row.totalCodewords);

            const int blocks = groups[0].blockCount + groups[1].blockCount;
            const int ecc = groups[0].blockCodewords - groups[0].blockDataCodewords;
            std::vector<std::vector<std::uint8_t>> split(static_cast<std::size_t>(blocks));
            int next = 0;  // walks the interleaved sequence column by column
            for (int column = 0;
                 column < groups[1].blockDataCodewords || column < groups[0].blockDataCodewords;
                 ++column) {
                for (int b = 0; b < blocks; ++b) {
                    const RsBlockGroup& g = b < groups[0].blockCount ? groups[0] : groups[1];
                    if (column < g.blockDataCodewords) {
                        split[b].push_back(e->codewords[next++]);
                    }
                }
            }
            ASSERT_EQ(next, row.dataCapacity[level]);
            std::vector<std::uint8_t> joined;
            for (const auto& block : split) {
                joined.insert(joined.end(), block.begin(), block.end());
            }
            EXPECT_EQ(joined, data);
            for (int l = 0; l < ecc; ++l) {
                for (int b = 0; b < blocks; ++b) {
                    split[b].push_back(e->codewords[next++]);
                }
            }
            ASSERT_EQ(next, row.totalCodewords);
            for (int b = 0; b < blocks; ++b) {
                ASSERT_TRUE(VanishesAtTheGeneratorRoots(split[b], ecc)) << "block " << b;
            }
        }
    }
}

}  // namespace
