// The format information in both of its places, and the dark module.
#include <gtest/gtest.h>

#include "encoder_test_support.h"

namespace {

// Bits 0 to 14 of the copy around the top-left finder.
int FirstCopy(const SymbolEncoder& e) {
    // Each module read sets bit k of the word, so the result compares directly with the 15-bit
    // constants below.
    int word = 0;
    auto put = [&](int k, int x, int y) { word |= (Dark(e, x, y) ? 1 : 0) << k; };
    for (int k = 0; k <= 5; ++k) {
        put(k, 8, k);
    }
    // Row 6 belongs to the timing pattern, so the copy jumps from y = 5 to y = 7, turns the corner
    // at (8, 8) and skips column 6 in the same way.
    put(6, 8, 7);
    put(7, 8, 8);
    put(8, 7, 8);
    for (int k = 9; k <= 14; ++k) {
        put(k, 14 - k, 8);
    }
    return word;
}

// Bits 0 to 7 under the top-right finder, 8 to 14 beside the bottom-left one.
int SecondCopy(const SymbolEncoder& e) {
    const int n = e.symbolSize;
    int word = 0;
    for (int k = 0; k <= 7; ++k) {
        word |= (Dark(e, n - 1 - k, 8) ? 1 : 0) << k;
    }
    // Starts at y = n - 7, just below the dark module at n - 8, which is not part of the word.
    for (int k = 8; k <= 14; ++k) {
        word |= (Dark(e, 8, n - 15 + k) ? 1 : 0) << k;
    }
    return word;
}

// The top five bits can be checked by hand: for M with mask 5, 10000 XOR the 10101 of the M, mask
// 0 word gives 00101, the mask number.
TEST(EncoderFormatInfo, KnownWords) {
    const struct {
        int level;
        int mask;
        int word;
    } cases[] = {
        {ErrorCorrectionLevel::L, 0, 0b111011111000100},
        {ErrorCorrectionLevel::M, 0, 0b101010000010010},  // 0x5412: data and remainder are 0
        {ErrorCorrectionLevel::Q, 0, 0b011010101011111},
        {ErrorCorrectionLevel::H, 0, 0b001011010001001},
        {ErrorCorrectionLevel::M, 5, 0b100000011001110},
        {ErrorCorrectionLevel::H, 7, 0b000100000111011},
    };
    const std::uint8_t abc[] = {0x61, 0x62, 0x63};
    for (const auto& c : cases) {
        for (int version : {1, 7}) {
            auto e = NewDirtyEncoder();
            // The mask is prescribed because it is part of the word.
            ASSERT_EQ(e->Encode(c.level, version, 0, c.mask, abc, 3), 1);
            EXPECT_EQ(FirstCopy(*e), c.word) << "level " << c.level << " mask " << c.mask;
            EXPECT_EQ(SecondCopy(*e), c.word) << "level " << c.level << " mask " << c.mask;
        }
    }
}

TEST(EncoderFormatInfo, BothCopiesAgreeAndTheDarkModuleIsSet) {
    const std::uint8_t abc[] = {0x61, 0x62, 0x63};
    for (int level = 0; level < 4; ++level) {
        for (int mask = 0; mask < 8; ++mask) {
            for (int version : {1, 2, 40}) {
                auto e = NewDirtyEncoder();
                ASSERT_EQ(e->Encode(level, version, 0, mask, abc, 3), 1);
                const int n = e->symbolSize;
                EXPECT_EQ(FirstCopy(*e), SecondCopy(*e));
                // In version 1 this is (8, 13), directly above bit 8 of the second copy.
                EXPECT_TRUE(Dark(*e, 8, n - 8)) << "dark module, version " << version;
                // Timing modules are dark at even coordinates, so format bits written straight
                // through here would turn this one light for some words.
                EXPECT_TRUE(Dark(*e, 8, 6));  // timing, not format
                EXPECT_TRUE(Dark(*e, 6, 8));
            }
        }
    }
}

}  // namespace
