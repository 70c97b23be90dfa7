// The packed route's placement and expansion. Built with BMI2 and AVX2 for this file alone;
// called only where the processor has both.
//
// Placement takes a column pair 32 rows at a time. Interleaving the free modules of the two
// columns row by row gives the 64 modules in the order the walk meets them: upwards from the
// highest bit down (left column in the even bits, so that at each row the right module comes
// first), downwards from the lowest bit up (right column in the even bits). The next bits of the
// stream, as many as there are free modules, then go to those places in one bit deposit, and two
// bit extracts split them into the columns again.
#include <immintrin.h>

#include <cstring>

#include "matrix_routes.h"

namespace {

constexpr std::uint64_t evenBits = 0x5555555555555555u;
constexpr std::uint64_t oddBits = 0xAAAAAAAAAAAAAAAAu;

std::uint64_t Interleave(std::uint32_t even, std::uint32_t odd) {
    return _pdep_u64(even, evenBits) | _pdep_u64(odd, oddBits);
}

std::uint64_t LoadBigEndian(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return __builtin_bswap64(v);
}

std::uint64_t LoadLittleEndian(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The `count` (0 to 64) stream bits from `bit` on, the first one highest.
std::uint64_t FirstBitHighest(const std::uint8_t* forward, int bit, int count) {
    const int shift = bit % 8;
    const std::uint64_t high = LoadBigEndian(forward + bit / 8);
    const std::uint64_t low = LoadBigEndian(forward + bit / 8 + 8);
    const std::uint64_t window = shift == 0 ? high : (high << shift) | (low >> (64 - shift));
    return count == 0 ? 0 : window >> (64 - count);
}

// The same bits, the first one lowest.
std::uint64_t FirstBitLowest(const std::uint8_t* reversed, int bit, int count) {
    const int shift = bit % 8;
    const std::uint64_t low = LoadLittleEndian(reversed + bit / 8);
    const std::uint64_t high = LoadLittleEndian(reversed + bit / 8 + 8);
    const std::uint64_t window = shift == 0 ? low : (low >> shift) | (high << (64 - shift));
    return count >= 64 ? window : window & ((std::uint64_t{1} << count) - 1);
}

std::uint32_t Half(const std::uint64_t* line, int segment) {
    return static_cast<std::uint32_t>(line[segment / 2] >> (32 * (segment % 2)));
}

void OrHalf(std::uint64_t* line, int segment, std::uint32_t bits) {
    line[segment / 2] |= std::uint64_t{bits} << (32 * (segment % 2));
}

// 32 module bytes, 0 or 1, from 32 lanes.
__m256i ExpandBits(std::uint32_t bits) {
    const __m256i spread =
        _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(bits)),
                            _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                             2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3));
    const __m256i select = _mm256_set1_epi64x(static_cast<long long>(0x8040201008040201u));
    return _mm256_min_epu8(_mm256_and_si256(spread, select), _mm256_set1_epi8(1));
}

// The bits of a nibble reversed, placed in the high nibble and in the low one.
constexpr std::uint8_t nibbleToHigh[16] = {0x00, 0x80, 0x40, 0xC0, 0x20, 0xA0, 0x60, 0xE0,
                                           0x10, 0x90, 0x50, 0xD0, 0x30, 0xB0, 0x70, 0xF0};
constexpr std::uint8_t nibbleToLow[16] = {0x0, 0x8, 0x4, 0xC, 0x2, 0xA, 0x6, 0xE,
                                          0x1, 0x9, 0x5, 0xD, 0x3, 0xB, 0x7, 0xF};

}  // namespace

namespace packed_route {

void PrepareStreams(const std::uint8_t* codewords, int total, std::uint8_t* forward,
                    std::uint8_t* reversed) {
    std::memcpy(forward, codewords, static_cast<std::size_t>(total));
    std::memset(forward + total, 0, streamPadding);
    // Bit reversal by nibbles: the reversed low nibble becomes the high one and the other way.
    const __m256i reverseToHigh = _mm256_broadcastsi128_si256(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbleToHigh)));
    const __m256i reverseToLow =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(nibbleToLow)));
    const __m256i nibble = _mm256_set1_epi8(0x0F);
    // Whole vectors over the padded copy: its zeros reverse to zeros.
    for (int i = 0; i < total + streamPadding; i += 32) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(forward + i));
        const __m256i low = _mm256_shuffle_epi8(reverseToHigh, _mm256_and_si256(v, nibble));
        const __m256i high =
            _mm256_shuffle_epi8(reverseToLow, _mm256_and_si256(_mm256_srli_epi16(v, 4), nibble));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(reversed + i), _mm256_or_si256(low, high));
    }
}

void PlaceStream(const std::uint8_t* forward, const std::uint8_t* reversed, int n,
                 const PackedLines& free, PackedLines& columns) {
    const int segments = (n + 31) / 32;
    int bit = 0;
    bool upwards = true;
    // Column 6 holds the vertical timing pattern and belongs to no pair.
    for (int right = n - 1; right >= 1; right -= 2) {
        if (right == 6) {
            right = 5;
        }
        const std::uint64_t* freeRight = free.line[right + 1];
        const std::uint64_t* freeLeft = free.line[right];
        std::uint64_t* rightColumn = columns.line[right + 1];
        std::uint64_t* leftColumn = columns.line[right];
        for (int k = 0; k < segments; ++k) {
            const int segment = upwards ? segments - 1 - k : k;
            const std::uint32_t r = Half(freeRight, segment);
            const std::uint32_t l = Half(freeLeft, segment);
            const std::uint64_t places = upwards ? Interleave(l, r) : Interleave(r, l);
            const int count = static_cast<int>(_mm_popcnt_u64(places));
            const std::uint64_t bits = upwards ? FirstBitHighest(forward, bit, count)
                                               : FirstBitLowest(reversed, bit, count);
            bit += count;
            const std::uint64_t placed = _pdep_u64(bits, places);
            const auto even = static_cast<std::uint32_t>(_pext_u64(placed, evenBits));
            const auto odd = static_cast<std::uint32_t>(_pext_u64(placed, oddBits));
            OrHalf(upwards ? leftColumn : rightColumn, segment, even);
            OrHalf(upwards ? rightColumn : leftColumn, segment, odd);
        }
        upwards = !upwards;
    }
}

void ExpandColumns(const PackedLines& base, const PackedLines& free,
                   const std::array<std::array<std::uint64_t, lineWords>, 12>& pattern, int n,
                   int dirtySide, ModuleMatrix& modules) {
    const int vectors = (n + 31) / 32;
    for (int x = 0, phase = 0; x < n; ++x, phase = phase == 11 ? 0 : phase + 1) {
        std::uint64_t lanes[lineWords];
        for (int w = 0; w < lineWords; ++w) {
            lanes[w] = base.line[x + 1][w] ^ (free.line[x + 1][w] & pattern[phase][w]);
        }
        std::uint8_t* column = modules[x];
        // Whole vectors to the last one the symbol reaches, the lanes past n being 0; the last
        // column of the matrix has no room after it, so its final vector goes through a copy.
        const bool room = x * maxSymbolSize + 32 * vectors <= maxSymbolSize * maxSymbolSize;
        for (int v = 0; v < vectors; ++v) {
            const auto bits = static_cast<std::uint32_t>(lanes[v / 2] >> (32 * (v % 2)));
            if (room || v + 1 < vectors) {
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(column + 32 * v), ExpandBits(bits));
            } else {
                std::uint8_t last[32];
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(last), ExpandBits(bits));
                std::memcpy(column + 32 * v, last,
                            static_cast<std::size_t>(maxSymbolSize - 32 * v));
            }
        }
        // Past the last vector up to the last row that may hold a module.
        if (32 * vectors < dirtySide) {
            std::memset(column + 32 * vectors, 0,
                        static_cast<std::size_t>(dirtySide - 32 * vectors));
        }
    }
    if (n < dirtySide) {
        std::memset(modules[n], 0, static_cast<std::size_t>(dirtySide - n) * maxSymbolSize);
    }
}

}  // namespace packed_route
