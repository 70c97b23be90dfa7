// The data bit stream: one 8-bit byte segment holding the input bytes as they stand.
#include <cassert>
#include <cstring>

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
    assert(length >= 1);
    assert(versionGroup >= VersionGroup::Small && versionGroup <= VersionGroup::Large);
    bitCount = 0;
    std::memset(dataCodewords, 0, sizeof dataCodewords);

    bitCount = AppendBits(bitCount, byteModeIndicator, modeIndicatorBits);
    // Only the low bits of the count are written: the version search never keeps a group-0
    // stream of more than 230 bytes, the most a version of that group holds.
    bitCount = AppendBits(bitCount, length, byteCountBits[versionGroup]);
    // The header leaves the stream four bits past a byte boundary, so every input byte is split
    // over two stream bytes: its high half ends one, its low half starts the next. Bytes that
    // would not fit are not written, and the stream is then marked as failed, as a byte-wise
    // AppendBits would have left it.
    assert(bitCount % 8 == 4);
    const int room = (streamCapacityBits - bitCount) / 8;
    const int written = length <= room ? length : room;
    if (written > 0) {
        std::uint8_t* out = dataCodewords + bitCount / 8;
        out[0] = static_cast<std::uint8_t>(out[0] | (data[0] >> 4));
        for (int i = 1; i < written; ++i) {
            out[i] = static_cast<std::uint8_t>((data[i - 1] << 4) | (data[i] >> 4));
        }
        out[written] = static_cast<std::uint8_t>(data[written - 1] << 4);
    }
    bitCount = written == length ? bitCount + 8 * length : -1;
    return bitCount != -1 ? 1 : 0;
}
