// The 64 x 64 bit transposition with AVX-512: the block is an 8 x 8 grid of 8 x 8 bit tiles, each
// row of tiles in one register. Byte permutes gather each tile into one 64-bit lane, a butterfly
// of lane moves sends tile (r, c) to (c, r), GFNI's affine transform turns the bits of every tile
// over, and the byte permute once more spreads each tile's bytes to their rows. Built with these
// instruction sets for this file alone; called only where the processor has them.
#include "avx512_intrinsics.h"
#include "packed_transpose.h"

namespace {

// Byte 8c + q of the result is byte 8q + c of the source: the 8 x 8 byte transpose of a register.
// With `reversed`, byte 8c + (7 - q): the affine transform reads the rows of its matrix from the
// top byte down.
__m512i ByteTransposeIndex(bool reversed) {
    alignas(64) unsigned char index[64];
    for (int p = 0; p < 64; ++p) {
        const int c = p / 8;
        const int q = reversed ? 7 - p % 8 : p % 8;
        index[p] = static_cast<unsigned char>(8 * q + c);
    }
    return _mm512_load_si512(index);
}

}  // namespace

namespace transpose_paths {

void GfniAvx512TransposeBlock(std::uint64_t a[64]) {
    const __m512i gather = ByteTransposeIndex(true);
    const __m512i spread = ByteTransposeIndex(false);
    // Register k holds rows 8k to 8k + 7; after the permute, lane c holds tile (k, c) with the
    // tile's first row in its top byte.
    __m512i r[8];
    for (int k = 0; k < 8; ++k) {
        r[k] = _mm512_permutexvar_epi8(gather, _mm512_loadu_si512(a + 8 * k));
    }
    // Lane c of register k goes to lane k of register c: each stage trades one bit of the
    // register number for the same bit of the lane number.
    for (int i = 0; i < 4; ++i) {
        const __m512i low = _mm512_shuffle_i64x2(r[i], r[i + 4], 0x44);
        const __m512i high = _mm512_shuffle_i64x2(r[i], r[i + 4], 0xEE);
        r[i] = low;
        r[i + 4] = high;
    }
    const __m512i evenPairs = _mm512_set_epi64(13, 12, 5, 4, 9, 8, 1, 0);
    const __m512i oddPairs = _mm512_set_epi64(15, 14, 7, 6, 11, 10, 3, 2);
    for (int k = 0; k < 8; k += 4) {
        for (int i = k; i < k + 2; ++i) {
            const __m512i low = _mm512_permutex2var_epi64(r[i], evenPairs, r[i + 2]);
            const __m512i high = _mm512_permutex2var_epi64(r[i], oddPairs, r[i + 2]);
            r[i] = low;
            r[i + 2] = high;
        }
    }
    for (int i = 0; i < 8; i += 2) {
        const __m512i low = _mm512_unpacklo_epi64(r[i], r[i + 1]);
        const __m512i high = _mm512_unpackhi_epi64(r[i], r[i + 1]);
        r[i] = low;
        r[i + 1] = high;
    }
    // Byte i of the transform's result is the parity of the tile's rows masked by byte i of the
    // first operand: with byte i = 1 << i, column i of the tile, its first row in bit 0.
    const __m512i columns = _mm512_set1_epi64(0x8040201008040201);
    for (int c = 0; c < 8; ++c) {
        const __m512i tiles = _mm512_gf2p8affine_epi64_epi8(columns, r[c], 0);
        _mm512_storeu_si512(a + 8 * c, _mm512_permutexvar_epi8(spread, tiles));
    }
}

}  // namespace transpose_paths
