// The data bit stream: one 8-bit byte segment holding the input bytes as they stand, after the
// structured-append header in a symbol of a set.
#include <cassert>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

#include "structured_append.h"
#include "symbol_encoder.h"

namespace {

constexpr int streamCapacityBits = 8 * static_cast<int>(sizeof(SymbolEncoder::dataCodewords));
constexpr int byteModeIndicator = 0x4;  // 0100
constexpr int modeIndicatorBits = 4;

}  // namespace

int SymbolEncoder::AppendBits(int position, int value, int count) {
    assert(count >= 1 && count <= 16);
    if (position == -1 || position + count > streamCapacityBits) {
        return -1;
    }
    assert(position >= 0);
    const unsigned bits = static_cast<unsigned>(value) & 0xFFFFu;
    for (int i = 0; i < count; ++i) {
        // Zero bits rely on the cleared buffer.
        if ((bits >> (count - 1 - i)) & 1u) {
            const int at = position + i;
            dataCodewords[at / 8] |= static_cast<std::uint8_t>(0x80u >> (at % 8));
        }
    }
    return position + count;
}

int SymbolEncoder::EncodeSegments(const std::uint8_t* data, int length, int versionGroup) {
    return EncodeSegmentsAfterHeader(data, length, versionGroup, StructuredAppend::noHeader);
}

int SymbolEncoder::EncodeSegmentsAfterHeader(const std::uint8_t* data, int length, int versionGroup,
                                             int appendHeader) {
    assert(length >= 1);
    assert(versionGroup >= VersionGroup::Small && versionGroup <= VersionGroup::Large);
    bitCount = 0;
    std::memset(dataCodewords, 0, sizeof dataCodewords);

    if (appendHeader != StructuredAppend::noHeader) {
        bitCount = AppendBits(bitCount, StructuredAppend::modeIndicator, modeIndicatorBits);
        bitCount = AppendBits(bitCount, appendHeader, StructuredAppend::headerBits - 4);
    }
    bitCount = AppendBits(bitCount, byteModeIndicator, modeIndicatorBits);
    // Only the low bits of the count are written: the version search never keeps a group-0
    // stream of more than 230 bytes, the most a version of that group holds.
    bitCount = AppendBits(bitCount, length, byteCountBits[versionGroup]);
    // Bytes that would not fit are not written, and the stream is then marked as failed, as a
    // byte-wise AppendBits would have left it.
    const int room = (streamCapacityBits - bitCount) / 8;
    const int written = length <= room ? length : room;
    if (written > 0 && bitCount % 8 == 0) {
        // After the structured-append header the bytes start on a byte boundary.
        std::memcpy(dataCodewords + bitCount / 8, data, static_cast<std::size_t>(written));
    } else if (written > 0) {
        // The ordinary header leaves the stream four bits past a byte boundary, so every input
        // byte is split over two stream bytes: its high half ends one, its low half starts the
        // next.
        assert(bitCount % 8 == 4);
        std::uint8_t* out = dataCodewords + bitCount / 8;
        out[0] = static_cast<std::uint8_t>(out[0] | (data[0] >> 4));
        int i = 1;
#ifdef __SSE2__
        // Sixteen at a time, whatever the compiler's vectoriser does at this optimisation level:
        // shifts of 16-bit lanes, with the bits that cross into the neighbouring byte masked off.
        const __m128i highHalves = _mm_set1_epi8(static_cast<char>(0xF0));
        const __m128i lowHalves = _mm_set1_epi8(0x0F);
        for (; i + 16 <= written; i += 16) {
            const __m128i before = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i - 1));
            const __m128i at = _mm_loadu_si128(reinterpret_cast<const __m128i*>(data + i));
            const __m128i joined =
                _mm_or_si128(_mm_and_si128(_mm_slli_epi16(before, 4), highHalves),
                             _mm_and_si128(_mm_srli_epi16(at, 4), lowHalves));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), joined);
        }
#endif
        for (; i < written; ++i) {
            out[i] = static_cast<std::uint8_t>((data[i - 1] << 4) | (data[i] >> 4));
        }
        out[written] = static_cast<std::uint8_t>(data[written - 1] << 4);
    }
    bitCount = written == length ? bitCount + 8 * length : -1;
    return bitCount != -1 ? 1 : 0;
}

namespace {

int BytesAfterHeaders(int version, int level, int headerBits) {
    assert(version >= 1 && version <= 40 && level >= 0 && level <= 3);
    const int bits = 8 * versionTable[version].dataCapacity[level] - headerBits -
                     modeIndicatorBits - byteCountBits[GroupOfVersion(version)];
    return bits / 8;
}

}  // namespace

std::int32_t SingleSymbolCapacity(std::int32_t version, std::int32_t level) {
    return BytesAfterHeaders(version, level, 0);
}

std::int32_t StructuredAppendCapacity(std::int32_t version, std::int32_t level) {
    return BytesAfterHeaders(version, level, StructuredAppend::headerBits);
}
