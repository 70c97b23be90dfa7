// The encoder's bit-packed penalty scoring and its table-driven masking against the plain
// reference (reference_penalty.cpp), on more than ten thousand matrices: placed symbols of every
// version under all eight masks, arbitrary module bytes, finished symbols, and crafted lines at
// the edges and at the 64-module word boundaries of the packed form. Every scan path runs them
// all where this processor has its instructions, and is skipped where it has not.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "one_path_each.h"
#include "packed_penalty.h"
#include "reference_penalty.h"

namespace {

// Symbol sides around the packed form's word boundaries (64 and 128 lanes), and the extremes.
constexpr int boundarySides[] = {21, 29, 33, 61, 65, 125, 129, 177};

// A module byte of the given colour in one of the forms a byte takes while masks are scored
// (function, masked data, unmasked data bit that the mask turned light), or after encoding.
std::uint8_t ModuleByte(bool dark, std::mt19937& random) {
    static constexpr std::uint8_t darkForms[] = {0x30, 0x31, 0x01, 0x03, 0x01};
    static constexpr std::uint8_t lightForms[] = {0x20, 0x02, 0x00, 0x00, 0x02};
    const std::size_t form = random() % 5;
    return dark ? darkForms[form] : lightForms[form];
}

// An encoder record whose n x n matrix has dark modules with probability darkShare, outside
// bytes left as junk, for ScorePenalty to read as it stands.
std::unique_ptr<SymbolEncoder> RandomMatrix(int n, double darkShare, std::uint32_t seed) {
    auto e = NewDirtyEncoder();
    e->symbolSize = n;
    std::mt19937 random(seed);
    std::bernoulli_distribution dark(darkShare);
    for (int x = 0; x < n; ++x) {
        for (int y = 0; y < n; ++y) {
            e->modules[x][y] = ModuleByte(dark(random), random);
        }
    }
    return e;
}

// Routes every score through one path for the length of a test.
class EncoderPenaltyDifferential
    : public OnePathEach<PenaltyPath, SelectPenaltyPath, SelectedPenaltyPath, PenaltyPathName> {};

std::string PathTestName(const testing::TestParamInfo<PenaltyPath>& info) {
    constexpr const char* names[] = {"Portable", "Avx2", "Avx512"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EveryPath, EncoderPenaltyDifferential,
                         testing::Values(PenaltyPath::Portable, PenaltyPath::Avx2,
                                         PenaltyPath::Avx512),
                         PathTestName);

TEST_P(EncoderPenaltyDifferential, PlacedSymbolsOfEveryVersionUnderEveryMask) {
    int matrices = 0;
    for (int version = 1; version <= 40; ++version) {
        for (std::uint32_t seed = 0; seed < 32; ++seed) {
            SCOPED_TRACE(testing::Message() << "version " << version << " seed " << seed);
            auto e = PlacedSymbol(version, static_cast<int>(seed % 4), 7919u * version + seed);
            const int n = e->symbolSize;
            int routeScores[8];
            SymbolEncoderProbe::ScoreAllMasks(*e, routeScores);

            ModuleMatrix reference;
            std::memcpy(reference, e->modules, sizeof reference);
            for (int mask = 0; mask < 8; ++mask) {
                ReferenceApplyMask(reference, n, mask);
                e->ApplyMask(mask);
                ASSERT_EQ(std::memcmp(reference, e->modules, sizeof reference), 0)
                    << "ApplyMask " << mask;
                const int expected = ReferencePenalty(reference, n);
                ASSERT_EQ(e->ScorePenalty(), expected) << "ScorePenalty, mask " << mask;
                ASSERT_EQ(routeScores[mask], expected) << "the mask choice's score, mask " << mask;
                ++matrices;
            }
        }
    }
    EXPECT_GE(matrices, 10000);
}

TEST_P(EncoderPenaltyDifferential, ArbitraryModuleBytesAndFinishedSymbols) {
    for (int version = 1; version <= 40; ++version) {
        const int n = 4 * version + 17;
        // Sparse and dense matrices have long runs and blocks; the middle has finder-like ones.
        for (const double darkShare : {0.05, 0.3, 0.5, 0.7, 0.95}) {
            auto e = RandomMatrix(n, darkShare,
                                  31u * version + static_cast<std::uint32_t>(darkShare * 100));
            ASSERT_EQ(e->ScorePenalty(), ReferencePenalty(e->modules, n))
                << "n " << n << ", dark share " << darkShare;
        }
        // The finished 0/1 symbol.
        const auto data =
            SeededBytes(BytesThatFill(version, ErrorCorrectionLevel::Q), 5u * version);
        auto e = NewDirtyEncoder();
        ASSERT_EQ(e->Encode(ErrorCorrectionLevel::Q, version, 0, -1, data.data(),
                            static_cast<int>(data.size())),
                  1);
        ASSERT_EQ(e->ScorePenalty(), ReferencePenalty(e->modules, n))
            << "finished version " << version;
    }
}

// One line of a matrix overwritten with `pattern` ('#' dark, '.' light), written from the start
// of the line or, reversed, ending at its last module, so that the first character always
// stands at the edge of the symbol.
void PlantAtEdge(SymbolEncoder& e, const std::string& pattern, bool column, int index, bool atEnd,
                 std::mt19937& random) {
    const int n = e.symbolSize;
    const int length = static_cast<int>(pattern.size());
    for (int k = 0; k < length; ++k) {
        const int t = atEnd ? n - 1 - k : k;
        std::uint8_t& module = column ? e.modules[index][t] : e.modules[t][index];
        module = ModuleByte(pattern[k] == '#', random);
    }
}

TEST_P(EncoderPenaltyDifferential, CraftedLinesAtTheEdgesAndWordBoundaries) {
    // The edge of the symbol is on the left of each pattern.
    const std::string patterns[] = {
        "#####.",         "######.",   "#######.",   // runs of 5, 6 and 7 from the edge
        ".....#",         "......#",   ".......#",   // the same in light
        ".#####.",        ".######.",  ".#######.",  // and one module in from the edge
        "#.###.#.",       "#.###.##",   // finder-like from the edge, light or dark after
        ".#.###.#.",      "##.###.#.",  // one module in, light or dark before
        "#.###.#.###.#.",               // two sharing nothing
    };
    int matrices = 0;
    for (const int n : boundarySides) {
        for (const int index : {0, 1, 31, 32, 63, 64, 65, 127, 128, n - 2, n - 1}) {
            if (index >= n) {
                continue;
            }
            for (const bool column : {false, true}) {
                for (const bool atEnd : {false, true}) {
                    for (const std::string& pattern : patterns) {
                        // On a checkerboard the planted line is nearly all that scores; on
                        // random modules it meets whatever lies beside it.
                        for (const bool checkerboard : {true, false}) {
                            std::mt19937 random(static_cast<std::uint32_t>(n * 1000 + index));
                            auto e = RandomMatrix(n, 0.5, static_cast<std::uint32_t>(n + index));
                            if (checkerboard) {
                                for (int x = 0; x < n; ++x) {
                                    for (int y = 0; y < n; ++y) {
                                        e->modules[x][y] = ModuleByte((x + y) % 2 == 0, random);
                                    }
                                }
                            }
                            PlantAtEdge(*e, pattern, column, index, atEnd, random);
                            ASSERT_EQ(e->ScorePenalty(), ReferencePenalty(e->modules, n))
                                << "n " << n << (column ? " column " : " row ") << index << " \""
                                << pattern << "\"" << (atEnd ? " at the far edge" : "")
                                << (checkerboard ? " on a checkerboard" : "");
                            ++matrices;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(matrices, 0);
}

// Exactly `light` light modules at seeded places: the proportion rule steps where the truncated
// percentage crosses a multiple of 5.
TEST_P(EncoderPenaltyDifferential, ProportionBoundaries) {
    for (const int n : boundarySides) {
        const int total = n * n;
        for (const int percent : {40, 41, 45, 46, 50, 54, 55, 59, 60}) {
            const int atBoundary = (percent * total + 99) / 100;  // first count with this percent
            for (const int light : {atBoundary - 1, atBoundary}) {
                std::vector<bool> dark(static_cast<std::size_t>(total), true);
                std::fill(dark.begin(), dark.begin() + light, false);
                std::mt19937 random(static_cast<std::uint32_t>(n * 100 + percent));
                std::shuffle(dark.begin(), dark.end(), random);
                auto e = NewDirtyEncoder();
                e->symbolSize = n;
                for (int i = 0; i < total; ++i) {
                    e->modules[i / n][i % n] =
                        ModuleByte(dark[static_cast<std::size_t>(i)], random);
                }
                ASSERT_EQ(e->ScorePenalty(), ReferencePenalty(e->modules, n))
                    << "n " << n << ", " << light << " light modules";
            }
        }
    }
}

}  // namespace
