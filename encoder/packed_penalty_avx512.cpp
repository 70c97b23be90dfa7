// The side-by-side scan with a whole line in one AVX-512 register: the columns' lanes in its
// lower half, the rows' in its upper half, counted with the vector popcount. Built with the
// AVX-512 instructions enabled for this file alone; called only where the processor has them.
// GCC 12's own AVX-512 header starts some intrinsics from an undefined register, which its
// uninitialised-use warnings then report at the header's lines.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wuninitialized"
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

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

}  // namespace

namespace penalty_paths {

int Avx512Score(const SideBySideLines& lines, int n) {
    return ScoreSideBySideLines<Avx512Layout>(lines, n);
}

void Avx512ScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                      SideBySideLines& masked, int scores[8]) {
    ScoreMasksOfSideBySideLines<Avx512Layout>(base, free, n, masked, scores);
}

}  // namespace penalty_paths
