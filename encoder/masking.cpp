// The eight data masks and the penalty score that chooses among them (the rules are in
// penalty_rules.h).
//
// Scoring runs on bit-packed lines (packed_penalty.cpp). ScorePenalty packs the matrix as it
// stands; the mask choice packs what does not depend on the mask once (the function modules
// with their colours, the data bits) and derives each masked symbol from it with the mask's
// constant pattern, never touching the module bytes.
#include <cassert>
#include <cstring>

#include "mask_patterns.h"
#include "packed_penalty.h"
#include "symbol_encoder.h"

namespace {

constexpr std::uint8_t darkFlags = ModuleFlag::FunctionDark | ModuleFlag::MaskedBit;

// 177 ones, then zeros: from element 177 - n on, 1 exactly for the first n modules of a column.
constexpr std::array<std::uint8_t, maxSymbolSize + 16> BuildInsideSymbol() {
    std::array<std::uint8_t, maxSymbolSize + 16> table{};
    for (int i = 0; i < maxSymbolSize; ++i) {
        table[i] = 1;
    }
    return table;
}

constexpr auto insideSymbol = BuildInsideSymbol();

}  // namespace

void SymbolEncoder::ApplyMask(int mask) {
    assert(mask >= 0 && mask <= 7);
    // MaskedBit is recomputed from DataBit, so no earlier mask needs undoing.
    for (int x = 0; x < symbolSize; ++x) {
        const std::uint8_t* inverts = maskColumnBytes[mask][x % 12].data();
        std::uint8_t* column = modules[x];
        for (int y = 0; y < symbolSize; ++y) {
            const std::uint8_t b = column[y];
            const auto masked = static_cast<std::uint8_t>((b & ~ModuleFlag::MaskedBit) |
                                                          (((b >> 1) ^ inverts[y]) & 1));
            column[y] = (b & ModuleFlag::Function) ? b : masked;
        }
    }
}

int SymbolEncoder::ScorePenalty() const {
    const int n = symbolSize;
    PackedLines columns;
    PackColumns(modules, n, darkFlags, false, columns);
    return PackedPenalty(columns, n);
}

void SymbolEncoder::ScoreAllMasks(int scores[8]) {
    const int n = symbolSize;
    // Function modules carry their colour and data modules their bit in FunctionDark | DataBit;
    // a mask inverts exactly the modules without Function.
    PackColumns(modules, n, ModuleFlag::FunctionDark | ModuleFlag::DataBit, false, baseColumns);
    PackColumns(modules, n, ModuleFlag::Function, true, freeColumns);
    ScorePackedMasks(scores);
}

void SymbolEncoder::ScorePackedMasks(int scores[8]) {
    const int n = symbolSize;
    // The function patterns lie symmetric to the diagonal (finders, separators, timing, the
    // format area, every pairing of alignment coordinates, the two version blocks), so the free
    // modules of row t are those of column t and need no transposing.
#ifndef NDEBUG
    {
        PackedLines transposed;
        TransposeLines(freeColumns, n, transposed);
        for (int t = 0; t < n; ++t) {
            for (int w = 0; w < WordsFor(n); ++w) {
                assert(transposed.line[t + 1][w] == freeColumns.line[t + 1][w]);
            }
        }
    }
#endif
    if (n < 32) {
        TransposeLines(baseColumns, n, baseRows);
        ScoreSmallSymbolMasks(scores);
        return;
    }
    PlaceSideBySide(baseColumns, n, baseLines);
    ScoreMasksSideBySide(baseLines, freeColumns, n, maskedLines, scores);
}

void SymbolEncoder::ScoreSmallSymbolMasks(int scores[8]) {
    const int n = symbolSize;
    // Rows and columns share the words of the row arrays (columns in the lower lanes), and
    // each mask derives one array from them.
    MergeSmallSymbol(baseColumns, baseRows, n, baseRows);
    MergeSmallSymbol(freeColumns, freeColumns, n, freeRows);
    ScoreSmallMasks(baseRows, freeRows, n, maskedLines, scores);
}

int SymbolEncoder::ChooseMask() {
    int scores[8];
    ScoreAllMasks(scores);
    return LowestScoring(scores);
}

int SymbolEncoder::LowestScoring(const int scores[8]) {
    // A later mask wins only with a strictly lower score, so ties go to the lower number.
    int best = 0;
    for (int mask = 1; mask < 8; ++mask) {
        if (scores[mask] < scores[best]) {
            best = mask;
        }
    }
    return best;
}

void SymbolEncoder::FinishMatrix(int mask) {
    assert(mask >= 0 && mask <= 7);
    const int n = symbolSize;  // a local: the byte stores below could alias the field
    // Whole vectors of 16 modules: a column is run to a multiple of 16 where it has the room,
    // and the modules past the symbol, 0 already, are written as 0 again.
    const int rounded = (n + 15) / 16 * 16;
    const int length = rounded <= maxSymbolSize ? rounded : n;
    const std::uint8_t* inside = insideSymbol.data() + (maxSymbolSize - n);  // 1 below n, then 0
    for (int x = 0; x < n; ++x) {
        const std::uint8_t* __restrict inverts = maskColumnBytes[mask][x % 12].data();
        std::uint8_t* __restrict column = modules[x];
        // Bit 5 (Function) selects bit 4 (FunctionDark) or bit 1 (DataBit) XOR the mask's 0 or
        // 1, without branches.
        for (int y = 0; y < length; ++y) {
            const unsigned b = column[y];
            const unsigned function = (b >> 5) & 1;
            const unsigned value =
                (function & (b >> 4)) | ((function ^ 1) & ((b >> 1) ^ inverts[y]));
            column[y] = static_cast<std::uint8_t>(value & inside[y]);
        }
    }
}
