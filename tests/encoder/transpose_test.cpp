// Each way of transposing bit lanes against the definition, one bit at a time: 64 x 64 blocks of
// random bits (and the two with a single lane set, where a tile sent to the wrong place shows),
// and whole symbols of every side, whose lanes past the side must stay out of the rows.
#include <gtest/gtest.h>

#include <memory>
#include <random>

#include "one_path_each.h"
#include "packed_lines.h"
#include "packed_transpose.h"

namespace {

bool Bit(const std::uint64_t* words, int i) {
    return ((words[i / 64] >> (i % 64)) & 1) != 0;
}

class EncoderTranspose : public OnePathEach<TransposePath, SelectTransposePath,
                                            SelectedTransposePath, TransposePathName> {};

INSTANTIATE_TEST_SUITE_P(EveryPath, EncoderTranspose,
                         testing::Values(TransposePath::Portable, TransposePath::GfniAvx512),
                         [](const testing::TestParamInfo<TransposePath>& info) {
                             return info.param == TransposePath::Portable ? "Portable"
                                                                          : "GfniAvx512";
                         });

TEST_P(EncoderTranspose, BlocksTurnOverBitForBit) {
    std::mt19937_64 random(64);
    for (int trial = 0; trial < 200; ++trial) {
        std::uint64_t block[64];
        for (std::uint64_t& word : block) {
            word = random();
        }
        if (trial < 2) {  // one lane alone, at either end
            for (std::uint64_t& word : block) {
                word = 0;
            }
            block[trial == 0 ? 0 : 63] = trial == 0 ? 1u : std::uint64_t{1} << 62;
        }
        std::uint64_t before[64];
        std::copy(std::begin(block), std::end(block), before);
        TransposeBlock64(block);
        for (int i = 0; i < 64; ++i) {
            for (int j = 0; j < 64; ++j) {
                ASSERT_EQ(Bit(&block[j], i), Bit(&before[i], j))
                    << "trial " << trial << ", bit " << j << " of word " << i;
            }
        }
    }
}

TEST_P(EncoderTranspose, SymbolsOfEverySideTurnIntoTheirRows) {
    std::mt19937_64 random(177);
    auto columns = std::make_unique<PackedLines>();
    auto rows = std::make_unique<PackedLines>();
    for (int n = 21; n <= 177; n += 4) {
        SCOPED_TRACE(testing::Message() << "side " << n);
        for (auto& line : columns->line) {
            for (std::uint64_t& word : line) {
                word = 0;
            }
        }
        for (int x = 0; x < n; ++x) {
            for (int w = 0; w < lineWords; ++w) {
                columns->line[x + 1][w] = random() & LaneMask(n, w);
            }
        }
        TransposeLines(*columns, n, *rows);
        for (int y = 0; y < n; ++y) {
            for (int x = 0; x < n; ++x) {
                ASSERT_EQ(Bit(rows->line[y + 1], x), Bit(columns->line[x + 1], y))
                    << "module " << x << ", " << y;
            }
            for (int x = n; x < 64 * lineWords; ++x) {
                ASSERT_FALSE(Bit(rows->line[y + 1], x)) << "lane " << x << " of row " << y;
            }
        }
    }
}

}  // namespace
