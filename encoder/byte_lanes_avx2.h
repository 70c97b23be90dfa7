// The 32 byte lanes of an AVX2 register as the wide division moves them, shared by the files of
// the division built for AVX2 and up; only those include it. Its code is each file's own (an
// unnamed namespace), so that no file built for wider instructions lends its copy to another.
#pragma once

#include <immintrin.h>

#include <cstdint>

namespace {

struct ByteLanesAvx2 {
    using Vector = __m256i;

    static Vector Zero() { return _mm256_setzero_si256(); }
    static Vector Load(const std::uint8_t* p) {
        return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    }
    static void Store(std::uint8_t* p, Vector v) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
    }
    static Vector Xor(Vector a, Vector b) { return _mm256_xor_si256(a, b); }
    // `second` in the lanes from `firstLane` on, `first` below.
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
