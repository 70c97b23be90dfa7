// A product by a constant as one GF(2)-affine transform by the constant's matrix (GFNI), for the
// files of the wide division built with GFNI; each keeps its own copy (an unnamed namespace).
#pragma once

#include "byte_lanes_avx2.h"
#include "wide_division.h"

namespace {

struct GfniLanes : ByteLanesAvx2 {
    using Factor = __m256i;

    static Factor Prepare(Vector f) { return f; }
    static Vector Multiply(Factor f, const wide_division_detail::Coefficient& c) {
        return _mm256_gf2p8affine_epi64_epi8(
            f, _mm256_set1_epi64x(static_cast<long long>(c.matrix)), 0);
    }
};

}  // namespace
