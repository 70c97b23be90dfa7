// The wide division with AVX2: a product by a constant is the XOR of two 16-entry lookups, one
// per nibble of the factor. Built with AVX2 for this file alone; called only where the
// processor has it.
#include "byte_lanes_avx2.h"
#include "wide_division.h"

namespace {

struct Avx2Lanes : ByteLanesAvx2 {
    struct Factor {
        __m256i low;
        __m256i high;
    };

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
};

}  // namespace

namespace division_paths {

void Avx2Divide(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideInterleaved<Avx2Lanes>(in, ecc);
}

}  // namespace division_paths
