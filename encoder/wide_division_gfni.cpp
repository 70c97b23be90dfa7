// The wide division with GFNI: a product by a constant is one GF(2)-affine transform by the
// constant's matrix. Built with AVX2 and GFNI for this file alone; called only where the
// processor has it.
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

namespace division_paths {

void GfniDivide(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideInterleaved<GfniLanes>(in, ecc);
}

}  // namespace division_paths
