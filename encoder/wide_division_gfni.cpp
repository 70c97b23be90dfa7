// The wide division with GFNI: a product by a constant is one GF(2)-affine transform by the
// constant's matrix. Built with AVX2 and GFNI for this file alone; called only where the
// processor has it.
#include <immintrin.h>

#include "wide_division.h"

namespace {

struct GfniLanes {
    using Vector = __m256i;
    using Factor = __m256i;

    static Vector Zero() { return _mm256_setzero_si256(); }
    static Vector Load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint8_t* p, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    static Factor Prepare(Vector f) { return f; }
    static Vector Multiply(Factor f, const wide_division_detail::Coefficient& c) {
        return _mm256_gf2p8affine_epi64_epi8(
            f, _mm256_set1_epi64x(static_cast<long long>(c.matrix)), 0);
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

void GfniDivide(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideInterleaved<GfniLanes>(in, ecc);
}

}  // namespace division_paths
