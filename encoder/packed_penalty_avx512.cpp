// The side-by-side scan with a whole line in one AVX-512 register: the columns' lanes in its
// lower half, the rows' in its upper half, counted with the vector popcount. Built with the
// AVX-512 instructions enabled for this file alone; called only where the processor has them.
#include "avx512_intrinsics.h"

#include "side_by_side_scan.h"

namespace {

struct Lanes {
    __m512i v;

    friend Lanes operator^(Lanes a, Lanes b) { return {_mm512_xor_si512(a.v, b.v)}; }
    friend Lanes operator&(Lanes a, Lanes b) { return {_mm512_and_si512(a.v, b.v)}; }
};

struct Avx512Layout {
    using Word = Lanes;

    // Per 64-bit word, reduced once at the end.
    struct Tally {
        __m512i counts = _mm512_setzero_si512();
        void Add(Word lanes) { counts = _mm512_add_epi64(counts, _mm512_popcnt_epi64(lanes.v)); }
        int Total() const { return static_cast<int>(_mm512_reduce_add_epi64(counts)); }
    };

    static Word Zero() { return {_mm512_setzero_si512()}; }
    static Word Load(const std::uint64_t* words) { return {_mm512_loadu_si512(words)}; }
    static void Store(std::uint64_t* words, Word a) { _mm512_storeu_si512(words, a.v); }
    // A line of PackedLines in both halves. The fourth word read belongs to the next line; the
    // mask patterns are 0 there, so it never reaches a masked line.
    static Word LoadFree(const std::uint64_t* words) {
        return {
            _mm512_broadcast_i64x4(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words)))};
    }
    static Word AndNot(Word a, Word b) { return {_mm512_andnot_si512(a.v, b.v)}; }
    // Ternary logic: the immediate is the truth table, bit (a << 2 | b << 1 | c) the result for
    // those inputs.
    static Word NoneOf(Word a, Word b, Word c, Word d, Word e) {
        const __m512i any = _mm512_ternarylogic_epi64(a.v, b.v, c.v, 0xFE);
        return {_mm512_ternarylogic_epi64(any, d.v, e.v, 0x01)};
    }
    static Word AllOf(Word a, Word b, Word c, Word d, Word e) {
        const __m512i all = _mm512_ternarylogic_epi64(a.v, b.v, c.v, 0x80);
        return {_mm512_ternarylogic_epi64(all, d.v, e.v, 0x80)};
    }
    static Word DifferOr(Word a, Word b, Word c) {
        return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0xBE)};
    }
    static Word OnlyMiddle(Word a, Word b, Word c) {
        return {_mm512_ternarylogic_epi64(a.v, b.v, c.v, 0x04)};
    }
    static Word AllEqual(Word a, Word b, Word c, Word d) {
        const __m512i threeEqual = _mm512_ternarylogic_epi64(a.v, b.v, c.v, 0x81);
        return {_mm512_ternarylogic_epi64(a.v, d.v, threeEqual, 0x82)};
    }
    // Each word takes bit 0 of the next as its bit 63; word 7 (and word 3 in the lower half)
    // hold no lanes of a symbol, so what they take does not matter.
    static Word ShiftDown(Word a) {
        const __m512i next = _mm512_alignr_epi64(a.v, a.v, 1);
        return {_mm512_or_si512(_mm512_srli_epi64(a.v, 1), _mm512_slli_epi64(next, 63))};
    }
};

// Eight masks at once for symbols that fit one 64-bit word per line: every word of the register
// holds the same line under another mask. A small symbol (below 32 modules a side) takes one word
// per mask, its column and row merged; one of up to 64 takes two, the column and then the row, so
// four masks share a register. Words never meet: the shift is within each word, whose lane 63 (and
// lane 31 where a row shares the word) lies outside the symbol.
struct MaskWordsLayout : Avx512Layout {
    static Word ShiftDown(Word a) { return {_mm512_srli_epi64(a.v, 1)}; }

    // The tally of every word, read out word by word.
    struct Tally : Avx512Layout::Tally {
        void Words(std::uint64_t out[8]) const { _mm512_storeu_si512(out, counts); }
    };
};

using MaskPhases = std::array<std::array<std::uint64_t, 8>, 12>;

// For small symbols: word m of phase p is mask m's merged line pattern.
constexpr MaskPhases BuildMergedPhases() {
    MaskPhases table{};
    for (int phase = 0; phase < 12; ++phase) {
        for (int mask = 0; mask < 8; ++mask) {
            table[phase][mask] = maskMergedBits[mask][phase];
        }
    }
    return table;
}

// For symbols of up to 64 modules, masks 4h to 4h + 3: words 2k and 2k + 1 of phase p are the
// column's and the row's pattern of mask 4h + k.
constexpr std::array<MaskPhases, 2> BuildNarrowPhases() {
    std::array<MaskPhases, 2> table{};
    for (int half = 0; half < 2; ++half) {
        for (int phase = 0; phase < 12; ++phase) {
            for (int k = 0; k < 4; ++k) {
                table[half][phase][2 * k] = maskColumnBits[4 * half + k][phase][0];
                table[half][phase][2 * k + 1] = maskRowBits[4 * half + k][phase][0];
            }
        }
    }
    return table;
}

constexpr MaskPhases mergedPhases = BuildMergedPhases();
constexpr std::array<MaskPhases, 2> narrowPhases = BuildNarrowPhases();

struct WordCounts {
    std::uint64_t windows[8], firstWindows[8], patterns[8], doubleBlocks[8], doubleDark[8];
};

// The counts of every word over the lines of `masked`.
WordCounts CountMaskWords(const SideBySideLines& masked, int n, std::uint64_t inside,
                          std::uint64_t pairs) {
    const auto D = [&masked](int t) { return MaskWordsLayout::Load(masked.line[t + 1]); };
    const auto c = penalty::CountSideBySide<MaskWordsLayout>(
        D, n, {_mm512_set1_epi64(static_cast<long long>(~inside))},
        {_mm512_set1_epi64(static_cast<long long>(pairs))});
    WordCounts words;
    c.windows.Words(words.windows);
    c.firstWindows.Words(words.firstWindows);
    c.patterns.Words(words.patterns);
    c.doubleBlocks.Words(words.doubleBlocks);
    c.doubleDark.Words(words.doubleDark);
    return words;
}

}  // namespace

namespace penalty_paths {

void Avx512ScoreSmallMasks(const PackedLines& base, const PackedLines& free, int n,
                           SideBySideLines& masked, int scores[8]) {
    ClearGuards(masked, n);
    for (int t = 0, phase = 0; t < n; ++t, phase = phase == 11 ? 0 : phase + 1) {
        const __m512i b = _mm512_set1_epi64(static_cast<long long>(base.line[t + 1][0]));
        const __m512i f = _mm512_set1_epi64(static_cast<long long>(free.line[t + 1][0]));
        const __m512i p = _mm512_loadu_si512(mergedPhases[phase].data());
        // b ^ (f & p)
        _mm512_storeu_si512(masked.line[t + 1], _mm512_ternarylogic_epi64(b, f, p, 0x78));
    }
    const std::uint64_t half = LaneMask(n, 0);
    const std::uint64_t halfPairs = LaneMask(n - 1, 0);
    const WordCounts c =
        CountMaskWords(masked, n, half | (half << 32), halfPairs | (halfPairs << 32));
    for (int mask = 0; mask < 8; ++mask) {
        scores[mask] = penalty::Penalty(
            static_cast<int>(c.windows[mask]), static_cast<int>(c.firstWindows[mask]),
            static_cast<int>(c.patterns[mask]), static_cast<int>(c.doubleBlocks[mask]),
            static_cast<int>(c.doubleDark[mask]), n * n);
    }
}

}  // namespace penalty_paths

namespace {

// Symbols of 33 to 64 modules a side, four masks a pass.
void ScoreNarrowMasks(const SideBySideLines& base, const PackedLines& free, int n,
                      SideBySideLines& masked, int scores[8]) {
    ClearGuards(masked, n);
    for (int half = 0; half < 2; ++half) {
        for (int t = 0, phase = 0; t < n; ++t, phase = phase == 11 ? 0 : phase + 1) {
            const std::uint64_t* line = base.line[t + 1];
            const __m512i b = _mm512_broadcast_i32x4(_mm_set_epi64x(
                static_cast<long long>(line[rowWordOffset]), static_cast<long long>(line[0])));
            const __m512i f = _mm512_set1_epi64(static_cast<long long>(free.line[t + 1][0]));
            const __m512i p = _mm512_loadu_si512(narrowPhases[half][phase].data());
            _mm512_storeu_si512(masked.line[t + 1], _mm512_ternarylogic_epi64(b, f, p, 0x78));
        }
        const WordCounts c = CountMaskWords(masked, n, LaneMask(n, 0), LaneMask(n - 1, 0));
        for (int k = 0; k < 4; ++k) {
            const auto bothHalves = [k](const std::uint64_t* words) {
                return static_cast<int>(words[2 * k] + words[2 * k + 1]);
            };
            scores[4 * half + k] = penalty::Penalty(
                bothHalves(c.windows), bothHalves(c.firstWindows), bothHalves(c.patterns),
                bothHalves(c.doubleBlocks), bothHalves(c.doubleDark), n * n);
        }
    }
}

}  // namespace

namespace penalty_paths {

int Avx512Score(const SideBySideLines& lines, int n) {
    return ScoreSideBySideLines<Avx512Layout>(lines, n);
}

void Avx512ScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                      SideBySideLines& masked, int scores[8]) {
    if (n <= 64) {
        ScoreNarrowMasks(base, free, n, masked, scores);
        return;
    }
    ScoreMasksOfSideBySideLines<Avx512Layout>(base, free, n, masked, scores);
}

}  // namespace penalty_paths
