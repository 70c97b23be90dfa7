// The packed route's expansion with AVX-512: a column's 177 module bytes in three masked moves
// of its lanes. Built with AVX-512 for this file alone; called only where the processor has it.
#include "avx512_intrinsics.h"

#include <cstring>

#include "matrix_routes.h"

namespace packed_route {

void ExpandColumnsAvx512(const PackedLines& base, const PackedLines& free,
                         const std::array<std::array<std::uint64_t, lineWords>, 12>& pattern, int n,
                         int dirtySide, ModuleMatrix& modules) {
    static_assert(lineWords == 3 && maxSymbolSize == 2 * 64 + 49);
    const __m512i ones = _mm512_set1_epi8(1);
    const __mmask64 lastWord = (std::uint64_t{1} << (maxSymbolSize - 128)) - 1;
    for (int x = 0, phase = 0; x < n; ++x, phase = phase == 11 ? 0 : phase + 1) {
        const std::uint64_t* b = base.line[x + 1];
        const std::uint64_t* f = free.line[x + 1];
        const std::uint64_t* p = pattern[phase].data();
        std::uint8_t* column = modules[x];
        // The lanes past n are 0 in both lines, so the bytes past the symbol become 0.
        _mm512_storeu_si512(column, _mm512_maskz_mov_epi8(b[0] ^ (f[0] & p[0]), ones));
        _mm512_storeu_si512(column + 64, _mm512_maskz_mov_epi8(b[1] ^ (f[1] & p[1]), ones));
        _mm512_mask_storeu_epi8(column + 128, lastWord,
                                _mm512_maskz_mov_epi8(b[2] ^ (f[2] & p[2]), ones));
    }
    if (n < dirtySide) {
        std::memset(modules[n], 0, static_cast<std::size_t>(dirtySide - n) * maxSymbolSize);
    }
}

}  // namespace packed_route
