// The side-by-side scan with a line in two AVX2 registers, the columns' lanes in one and the
// rows' in the other, counted by nibble lookups. Built with AVX2 enabled for this file alone;
// called only where the processor has it.
#include <immintrin.h>

#include "side_by_side_scan.h"

namespace {

struct Lanes {
    __m256i columns;
    __m256i rows;

    friend Lanes operator^(Lanes a, Lanes b) {
        return {_mm256_xor_si256(a.columns, b.columns), _mm256_xor_si256(a.rows, b.rows)};
    }
    friend Lanes operator&(Lanes a, Lanes b) {
        return {_mm256_and_si256(a.columns, b.columns), _mm256_and_si256(a.rows, b.rows)};
    }
    friend Lanes operator|(Lanes a, Lanes b) {
        return {_mm256_or_si256(a.columns, b.columns), _mm256_or_si256(a.rows, b.rows)};
    }
};

// The set bits of every byte, from a lookup of each half.
__m256i BytePopcount(__m256i v) {
    const __m256i table = _mm256_setr_epi8(0, 1, 1, 2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4, 0, 1, 1,
                                           2, 1, 2, 2, 3, 1, 2, 2, 3, 2, 3, 3, 4);
    const __m256i low = _mm256_set1_epi8(0x0F);
    const __m256i lo = _mm256_shuffle_epi8(table, _mm256_and_si256(v, low));
    const __m256i hi = _mm256_shuffle_epi8(table, _mm256_and_si256(_mm256_srli_epi16(v, 4), low));
    return _mm256_add_epi8(lo, hi);
}

__m256i ShiftDownHalf(__m256i a) {
    // Words 1, 2, 3, 0: word 3 holds no lanes of a symbol, so what it takes does not matter.
    const __m256i next = _mm256_permute4x64_epi64(a, 0x39);
    return _mm256_or_si256(_mm256_srli_epi64(a, 1), _mm256_slli_epi64(next, 63));
}

struct Avx2Layout {
    using Word = Lanes;

    // Per 64-bit word, summed from the byte counts of both halves, reduced once at the end.
    struct Tally {
        __m256i counts = _mm256_setzero_si256();
        void Add(Word lanes) {
            const __m256i bytes =
                _mm256_add_epi8(BytePopcount(lanes.columns), BytePopcount(lanes.rows));
            counts = _mm256_add_epi64(counts, _mm256_sad_epu8(bytes, _mm256_setzero_si256()));
        }
        int Total() const {
            const __m128i pair =
                _mm_add_epi64(_mm256_castsi256_si128(counts), _mm256_extracti128_si256(counts, 1));
            return static_cast<int>(_mm_cvtsi128_si64(pair) + _mm_extract_epi64(pair, 1));
        }
    };

    static Word Zero() { return {_mm256_setzero_si256(), _mm256_setzero_si256()}; }
    static Word Load(const std::uint64_t* words) {
        return {_mm256_loadu_si256(reinterpret_cast<const __m256i*>(words)),
                _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words + rowWordOffset))};
    }
    // A line of PackedLines in both halves. The fourth word read belongs to the next line; the
    // mask patterns are 0 there, so it never reaches a masked line.
    static Word LoadFree(const std::uint64_t* words) {
        const __m256i line = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(words));
        return {line, line};
    }
    static void Store(std::uint64_t* words, Word a) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words), a.columns);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(words + rowWordOffset), a.rows);
    }
    static Word AndNot(Word a, Word b) {
        return {_mm256_andnot_si256(a.columns, b.columns), _mm256_andnot_si256(a.rows, b.rows)};
    }
    static Word Not(Word a) {
        const __m256i all = _mm256_set1_epi64x(-1);
        return {_mm256_xor_si256(a.columns, all), _mm256_xor_si256(a.rows, all)};
    }
    static Word NoneOf(Word a, Word b, Word c, Word d, Word e) { return Not(a | b | c | d | e); }
    static Word AllOf(Word a, Word b, Word c, Word d, Word e) { return a & b & c & d & e; }
    static Word DifferOr(Word a, Word b, Word c) { return (a ^ b) | c; }
    static Word OnlyMiddle(Word a, Word b, Word c) { return AndNot(a | c, b); }
    static Word AllEqual(Word a, Word b, Word c, Word d) {
        return Not((a ^ b) | (a ^ c) | (a ^ d));
    }
    static Word ShiftDown(Word a) { return {ShiftDownHalf(a.columns), ShiftDownHalf(a.rows)}; }
};

}  // namespace

namespace penalty_paths {

int Avx2Score(const SideBySideLines& lines, int n) {
    return ScoreSideBySideLines<Avx2Layout>(lines, n);
}

void Avx2ScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                    SideBySideLines& masked, int scores[8]) {
    ScoreMasksOfSideBySideLines<Avx2Layout>(base, free, n, masked, scores);
}

}  // namespace penalty_paths
