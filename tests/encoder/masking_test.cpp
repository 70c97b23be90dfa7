// The data masks, the encoder's own penalty rules and the mask choice.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "encoder_test_support.h"
#include "reference_penalty.h"

namespace {

// A 21 x 21 matrix in its scoring state, dark where x + y is even (or odd), for the penalty
// cases. A checkerboard scores 0 under every rule, and the cases below change it so little
// that only the rule under test moves. Dark and light are written in every form a module takes
// while masks are scored, so that the score must look at FunctionDark and MaskedBit only:
// a data module whose unmasked bit is 1 but whose masked bit is 0 is light.
class PenaltyBoard {
  public:
    explicit PenaltyBoard(bool darkWhereEven = true) : encoder(NewDirtyEncoder()) {
        encoder->symbolSize = 21;
        std::memset(encoder->modules, 0, sizeof encoder->modules);
        for (int x = 0; x < 21; ++x) {
            for (int y = 0; y < 21; ++y) {
                Set(x, y, ((x + y) % 2 == 0) == darkWhereEven);
            }
        }
    }

    void Set(int x, int y, bool dark) {
        const bool functionModule = (x * 7 + y) % 3 == 0;
        if (functionModule) {
            encoder->modules[x][y] =
                dark ? (ModuleFlag::Function | ModuleFlag::FunctionDark) : ModuleFlag::Function;
        } else {
            encoder->modules[x][y] = dark ? ModuleFlag::MaskedBit : ModuleFlag::DataBit;
        }
    }

    // '#' dark, '.' light, along row 0 (or down column 0).
    void SetLine(const std::string& line, bool column) {
        for (int t = 0; t < static_cast<int>(line.size()); ++t) {
            column ? Set(0, t, line[t] == '#') : Set(t, 0, line[t] == '#');
        }
    }

    int Score() const { return encoder->ScorePenalty(); }

  private:
    std::unique_ptr<SymbolEncoder> encoder;
};

TEST(EncoderPenalty, CheckerboardScoresNothing) {
    EXPECT_EQ(PenaltyBoard(true).Score(), 0);
    EXPECT_EQ(PenaltyBoard(false).Score(), 0);
}

// One line of the board replaced. Lines below row 0 (or right of column 0) are untouched, and
// no change in it can form a run of three or a block with them, so the line alone scores.
TEST(EncoderPenalty, RunsAndFinderLikePatternsAlongALine) {
    const struct {
        const char* line;
        int score;
        const char* what;
    } cases[] = {
        {"#.#.#####.#.#.#.#.#.#", 0, "a run of five scores nothing"},
        {"#.#.######..#.#.#.#.#", 4, "a run of six"},
        {"#.#.#######.#.#.#.#.#", 5, "a run of seven"},
        {"#####################", 19, "a whole dark line"},
        {".....................", 19, "a whole light line"},
        {"#.###.#.#.#.#.#.#.#.#", 40, "finder-like from the edge, light after it"},
        {"#.###.###.#.#.#.#.#.#", 0, "finder-like from the edge, dark after it"},
        {"#.##.###.#..#.#.#.#.#", 0, "finder-like at 3, dark before it"},
        {"#..#.###.#..#.#.#.#.#", 40, "finder-like at 3, one light module on each side"},
        {"#.#.#.#.#.#.#.#.###.#", 40, "finder-like up to the edge, light before it"},
        {"#.#.#.#.#.#.###.###.#", 0, "finder-like up to the edge, dark before it"},
    };
    for (const auto& c : cases) {
        for (bool column : {false, true}) {
            PenaltyBoard board;
            board.SetLine(c.line, column);
            EXPECT_EQ(board.Score(), c.score) << c.what << (column ? " (column)" : " (row)");
        }
    }
}

TEST(EncoderPenalty, BlocksOfOneColour) {
    const struct {
        int side;
        int score;
    } cases[] = {{2, 3}, {3, 12}};  // overlapping blocks count separately
    for (const auto& c : cases) {
        PenaltyBoard board;
        for (int x = 0; x < c.side; ++x) {
            for (int y = 0; y < c.side; ++y) {
                board.Set(x, y, true);
            }
        }
        EXPECT_EQ(board.Score(), c.score) << c.side << " x " << c.side;
    }
}

// 441 modules: the share of light modules is truncated to a whole percentage before the
// distance from 50 is cut into steps of 5.
TEST(EncoderPenalty, ProportionOfLightModules) {
    // Dark columns 0 and 20 (19 each for their runs) leave 200 light modules; each dark
    // module turned light in the interior costs nothing else.
    const int darkToLight[3][2] = {{6, 6}, {10, 10}, {14, 14}};
    for (int turned : {2, 3}) {
        PenaltyBoard board;
        for (int y = 0; y < 21; ++y) {
            board.Set(0, y, true);
            board.Set(20, y, true);
        }
        for (int i = 0; i < turned; ++i) {
            board.Set(darkToLight[i][0], darkToLight[i][1], false);
        }
        // 202 light: P = 45, adds 10; 203 light: P = 46, adds nothing.
        EXPECT_EQ(board.Score(), 38 + (turned == 2 ? 10 : 0)) << 200 + turned << " light";
    }
    // From 221 light modules, dark modules turned light far apart from one another.
    for (int turned : {21, 22}) {
        PenaltyBoard board(false);
        int done = 0;
        for (int y = 0; y <= 20 && done < turned; y += 4) {
            for (int x = 1; x <= 17 && done < turned; x += 4, ++done) {
                board.Set(x, y, false);
            }
        }
        // 242 light: P = 54, adds nothing; 243 light: P = 55, adds 10.
        EXPECT_EQ(board.Score(), turned == 21 ? 0 : 10) << 221 + turned << " light";
    }
}

// Masks need no undoing, and leave function modules and unmasked bits alone.
TEST(EncoderMasking, EachMaskRecomputesFromTheDataBits) {
    auto e = PlacedSymbol(7, ErrorCorrectionLevel::M, 42);
    ModuleMatrix unmasked;
    std::memcpy(unmasked, e->modules, sizeof unmasked);
    ModuleMatrix alone[8];
    for (int m = 0; m < 8; ++m) {
        std::memcpy(e->modules, unmasked, sizeof unmasked);
        e->ApplyMask(m);
        std::memcpy(alone[m], e->modules, sizeof unmasked);
    }
    for (int before = 0; before < 8; ++before) {
        for (int m = 0; m < 8; ++m) {
            std::memcpy(e->modules, alone[before], sizeof unmasked);
            e->ApplyMask(m);
            ASSERT_EQ(std::memcmp(e->modules, alone[m], sizeof unmasked), 0)
                << "mask " << m << " after mask " << before;
        }
    }
    for (int m = 0; m < 8; ++m) {
        for (int x = 0; x < e->symbolSize; ++x) {
            for (int y = 0; y < e->symbolSize; ++y) {
                const std::uint8_t before = unmasked[x][y];
                const std::uint8_t after = alone[m][x][y];
                if (before & ModuleFlag::Function) {
                    ASSERT_EQ(after, before);
                } else {
                    ASSERT_EQ(after & ~ModuleFlag::MaskedBit, before);
                }
            }
        }
    }
}

TEST(EncoderMasking, AutomaticChoiceForAbc) {
    const std::uint8_t abc[] = {0x61, 0x62, 0x63};
    const int expectedMask[4] = {2, 2, 2, 0};  // L, M, Q, H
    for (int level = 0; level < 4; ++level) {
        auto e = NewDirtyEncoder();
        ASSERT_EQ(e->Encode(level, 0, 1, -1, abc, 3), 1);
        EXPECT_EQ(e->version, 1);
        EXPECT_EQ(e->maskPattern, expectedMask[level]) << "level " << level;
    }
}

// The mask chosen for `data` when the choice is made from outside: each prescribed-mask symbol
// (the peer oracle test holds those to qrcodegen's) is scored by the reference rules in the
// state the choice sees it, with the 31 modules of the format area light; the first lowest
// score wins. Returns -1 when the encoder refuses the data. `tied` tells whether another mask
// shared the lowest score.
int ChoiceFromOutside(int level, int version, const std::vector<std::uint8_t>& data, bool* tied) {
    int best = -1;
    int bestScore = 0;
    *tied = false;
    for (int m = 0; m < 8; ++m) {
        auto e = NewDirtyEncoder();
        if (e->Encode(level, version, 0, m, data.data(), static_cast<int>(data.size())) != 1) {
            return -1;
        }
        const int n = e->symbolSize;
        for (int i = 0; i <= 8; ++i) {
            if (i != 6) {  // (8, 6) and (6, 8) are timing modules
                e->modules[8][i] = 0;
                e->modules[i][8] = 0;
            }
        }
        for (int i = 0; i < 8; ++i) {
            e->modules[8][n - 8 + i] = 0;  // the dark module's place included
            e->modules[n - 8 + i][8] = 0;
        }
        const int score = ReferencePenalty(e->modules, n);
        if (best != -1 && score == bestScore) {
            *tied = true;
        }
        if (best == -1 || score < bestScore) {
            best = m;
            bestScore = score;
            *tied = false;
        }
    }
    return best;
}

TEST(EncoderMasking, ChoiceIsTheFirstLowestScoreWithTheFormatAreaLight) {
    int ties = 0;
    auto check = [&](int level, int version, const std::vector<std::uint8_t>& data) {
        bool tied = false;
        const int expected = ChoiceFromOutside(level, version, data, &tied);
        ASSERT_NE(expected, -1);
        ties += tied ? 1 : 0;
        auto chosen = NewDirtyEncoder();
        ASSERT_EQ(chosen->Encode(level, version, 0, -1, data.data(), static_cast<int>(data.size())),
                  1);
        EXPECT_EQ(chosen->maskPattern, expected)
            << "version " << version << " level " << level << ", " << data.size() << " bytes";
    };
    for (int version : {1, 2, 5, 7, 10, 22, 40}) {
        for (int level = 0; level < 4; ++level) {
            check(level, version, SeededBytes(1, 500u * version + level));
            check(level, version,
                  SeededBytes(BytesThatFill(version, level), 500u * version + level));
        }
    }
    // Small symbols, many of them, so that some share their lowest score between two masks.
    for (std::uint32_t seed = 0; seed < 400; ++seed) {
        check(static_cast<int>(seed % 4), 1, SeededBytes(1 + static_cast<int>(seed % 7), seed));
    }
    EXPECT_GT(ties, 0) << "no input exercised a tie";
}

}  // namespace
