// The wide division with AVX2: a product by a constant is the XOR of two 16-entry lookups, one
// per nibble of the factor. Built with AVX2 for this file alone; called only where the
// processor has it.
#include <immintrin.h>

#include "wide_division.h"

namespace {

struct Avx2Lanes {
    using Vector = __m256i;
    struct Factor {
        __m256i low;
        __m256i high;
    };

    static Vector Zero() { return _mm256_setzero_si256(); }
    static Vector Load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint8_t* p, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static Factor Prepare(Vector f) {
        const __m256i nibble = _mm256_set1_epi8(0x0F);
        return {_mm256_and_si256(f, nibble), _mm256_and_si256(_mm256_srli_epi16(f, 4), nibble)};
    }
    static Vector Multiply(const Factor& f, const wide_division_detail::Coefficient& c) {
        const __m128i* products = reinterpret_cast<const __m128i*>(c.nibbleProducts.data());
        const __m256i low = _mm256_broadcastsi128_si256(_mm_loadu_si128(products));
        const __m256i high = _mm256_broadcastsi128_si256(_mm_loadu_si128(products + 1));
        return _mm256_xor_si256(_mm256_shuffle_epi8(low, f.low), _mm256_shuffle_epi8(high, f.high));
    }
    static Vector Blend(Vector first, Vector second, int firstLane) {
        const __m256i lane =
            _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19,
                             20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31);
        const int from = firstLane < 0 ? 0 : firstLane > 32 ? 32 : firstLane;
        const __m256i take = _mm256_cmpgt_epi8(lane, _mm256_set1_epi8(static_cast<char>(from - 1)));
        return _mm256_blendv_epi8(first, second, take);
    }
};

}  // namespace

namespace division_paths {

void Avx2Divide(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideInterleaved<Avx2Lanes>(in, ecc);
}

}  // namespace division_paths
