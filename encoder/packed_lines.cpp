// Packing module bytes into bit lanes, and turning columns into rows.
#include "packed_lines.h"

#include <bit>
#include <cstring>

#include "packed_transpose.h"
#include "path_choice.h"
#include "processor_features.h"

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace {

// Eight module bytes at `bytes` as eight lanes, the first byte in bit 0: a lane is 1 where the
// byte has one of `flags` (flags below 0x80, so the additions carry into no other byte).
std::uint64_t PackEight(const std::uint8_t* bytes, std::uint64_t flags) {
    std::uint64_t word;
    std::memcpy(&word, bytes, sizeof word);
    const std::uint64_t high = ((word & flags) + 0x7F7F7F7F7F7F7F7Fu) & 0x8080808080808080u;
    // Gathers the high bit of byte b into bit 56 + b; the byte order of the load puts the
    // first module in byte 0.
    return ((high >> 7) * 0x0102040810204080u) >> 56;
}

// Swaps the off-diagonal j x j sub-blocks of every 2j x 2j block on the diagonal of the
// top-left size x size corner, then recurses with half the size; `keep` selects the low j bits
// of every 2j. The pairs of rows i and i + j (bit j of i clear) are independent.
template <int size, int j>
void TransposeStage(std::uint64_t a[64], std::uint64_t keep) {
    for (int k = 0; k < size; k += 2 * j) {
        for (int i = k; i < k + j; ++i) {
            const std::uint64_t t = ((a[i] >> j) ^ a[i + j]) & keep;
            a[i] ^= t << j;
            a[i + j] ^= t;
        }
    }
    if constexpr (j > 1) {
        TransposeStage<size, j / 2>(a, keep ^ (keep << (j / 2)));
    }
}

// Transposes the top-left size x size corner (size 32 or 64) of a 64 x 64 bit block in place:
// bit j of a[i] trades places with bit i of a[j].
template <int size>
void TransposeBlock(std::uint64_t a[64]) {
    TransposeStage<size, size / 2>(a, size == 64 ? 0x00000000FFFFFFFFu : 0x0000FFFF0000FFFFu);
}

using TransposeChoice = PathChoice<TransposePath, void (*)(std::uint64_t*), 2>;

TransposeChoice& Choice() {
    static const TransposeChoice::Option options[] = {
        {TransposePath::GfniAvx512, "GFNI with AVX-512 byte permutes",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().avx512vbmi && Processor().gfni); },
         VANTREL_WIDE_ENTRY(transpose_paths::GfniAvx512TransposeBlock)},
        {TransposePath::Portable, "64-bit words", [] { return true; }, TransposeBlock<64>},
    };
    static TransposeChoice choice(options);
    return choice;
}

}  // namespace

bool TransposePathSupported(TransposePath path) {
    return Choice().Supported(path);
}

TransposePath SelectedTransposePath() {
    return Choice().Selected();
}

const char* TransposePathName(TransposePath path) {
    return Choice().Name(path);
}

bool SelectTransposePath(TransposePath path) {
    return Choice().Select(path);
}

void TransposeBlock64(std::uint64_t a[64]) {
    Choice().SelectedEntry()(a);
}

void ClearGuards(PackedLines& lines, int n) {
    std::memset(lines.line[0], 0, sizeof lines.line[0]);
    std::memset(lines.line[n + 1], 0, sizeof lines.line[n + 1]);
}

void ClearGuards(SideBySideLines& lines, int n) {
    std::memset(lines.line[0], 0, sizeof lines.line[0]);
    std::memset(lines.line[n + 1], 0, sizeof lines.line[n + 1]);
}

void PlaceSideBySide(const PackedLines& columns, int n, SideBySideLines& both) {
    // Only the words a symbol uses are read; the transposition writes no others.
    const int words = WordsFor(n);
    for (int t = 0; t < n; ++t) {
        std::uint64_t* out = both.line[t + 1];
        for (int w = 0; w < lineWords; ++w) {
            out[w] = w < words ? columns.line[t + 1][w] : 0;
        }
        for (int w = lineWords; w < sideBySideWords; ++w) {
            out[w] = 0;
        }
    }
    TransposeInto(columns, n, &both.line[0][rowWordOffset], sideBySideWords);
    ClearGuards(both, n);
}

void PackColumns(const ModuleMatrix& modules, int n, std::uint8_t flags, bool invert,
                 PackedLines& columns) {
    const std::uint64_t flagBytes = flags * 0x0101010101010101u;
    const int words = WordsFor(n);
    for (int x = 0; x < n; ++x) {
        const std::uint8_t* column = modules[x];
        std::uint64_t* out = columns.line[x + 1];
        std::memset(out, 0, sizeof columns.line[0]);
        int y = 0;
#ifdef __SSE2__
        // Sixteen at a time: the bytes without any of the flags compare equal to zero.
        const __m128i flagVector = _mm_set1_epi8(static_cast<char>(flags));
        for (; y < n && y + 16 <= maxSymbolSize; y += 16) {
            const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(column + y));
            const __m128i none =
                _mm_cmpeq_epi8(_mm_and_si128(bytes, flagVector), _mm_setzero_si128());
            const auto lanes = static_cast<std::uint64_t>(~_mm_movemask_epi8(none) & 0xFFFF);
            out[y / 64] |= lanes << (y % 64);
        }
#endif
        if constexpr (std::endian::native == std::endian::little) {
            // The last group of eight may reach past the symbol, never past the column: the
            // lanes beyond n are cleared below.
            for (; y < n && y + 8 <= maxSymbolSize; y += 8) {
                out[y / 64] |= PackEight(column + y, flagBytes) << (y % 64);
            }
        }
        for (; y < n; ++y) {
            if (column[y] & flags) {
                out[y / 64] |= std::uint64_t{1} << (y % 64);
            }
        }
        for (int w = 0; w < words; ++w) {
            out[w] = (invert ? ~out[w] : out[w]) & LaneMask(n, w);
        }
    }
    ClearGuards(columns, n);
}

void TransposeLines(const PackedLines& columns, int n, PackedLines& rows) {
    TransposeInto(columns, n, &rows.line[0][0], lineWords);
    ClearGuards(rows, n);
}

void TransposeInto(const PackedLines& columns, int n, std::uint64_t* rows, int stride) {
    const int words = WordsFor(n);
    const auto rowAt = [rows, stride](int y) {
        return rows + static_cast<std::ptrdiff_t>(y + 1) * stride;
    };
    std::uint64_t block[64];
    if (n <= 32) {
        // A symbol of up to 32 modules fits the corner of one block.
        for (int x = 0; x < 32; ++x) {
            block[x] = x < n ? columns.line[x + 1][0] : 0;
        }
        TransposeBlock<32>(block);
        for (int y = 0; y < n; ++y) {
            rowAt(y)[0] = block[y];
        }
        return;
    }
    void (*const transpose)(std::uint64_t*) = Choice().SelectedEntry();
    for (int columnWord = 0; columnWord < words; ++columnWord) {
        for (int rowWord = 0; rowWord < words; ++rowWord) {
            // Columns 64 * columnWord + i, lanes (rows) 64 * rowWord + j.
            for (int i = 0; i < 64; ++i) {
                const int x = 64 * columnWord + i;
                block[i] = x < n ? columns.line[x + 1][rowWord] : 0;
            }
            transpose(block);
            for (int j = 0; j < 64 && 64 * rowWord + j < n; ++j) {
                rowAt(64 * rowWord + j)[columnWord] = block[j];
            }
        }
    }
}
