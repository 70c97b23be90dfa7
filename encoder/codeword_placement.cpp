// Placement of the codeword bits in the two-column zigzag from the bottom-right corner.
#include <array>
#include <cassert>
#include <cstring>

#include "symbol_encoder.h"

namespace {

// The eight module bytes of a codeword, most significant bit first: DataBit for a 1, 0 for a 0.
constexpr std::array<std::array<std::uint8_t, 8>, 256> BuildBitBytes() {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int k = 0; k < 8; ++k) {
            table[value][k] = ((value >> (7 - k)) & 1) ? ModuleFlag::DataBit : 0;
        }
    }
    return table;
}

constexpr auto codewordBitBytes = BuildBitBytes();

// Gives a free module the next bit and passes over a function module without using one.
inline int PlaceNext(std::uint8_t& module, const std::uint8_t* bits, int bit) {
    const bool free = (module & ModuleFlag::Function) == 0;
    module = free ? bits[bit] : module;
    return bit + (free ? 1 : 0);
}

}  // namespace

void SymbolEncoder::PlaceCodewords() {
    const int s = symbolSize;
    const int totalBits = 8 * totalCodewords;

    // The bits as module bytes, in walk order, followed by the 0x00 that the remainder modules
    // keep; the walk then needs no test for the end of the codewords.
    for (int i = 0; i < totalCodewords; ++i) {
        std::memcpy(placementBits + 8 * i, codewordBitBytes[codewords[i]].data(), 8);
    }
    std::memset(placementBits + totalBits, 0, 8);

    // Column pairs from the right edge, the first upwards, then alternating; at each row the
    // right column before the left one. Column 6 holds the vertical timing pattern and belongs
    // to no pair, so the pair after (8, 7) is (5, 4).
    int bit = 0;
    bool upwards = true;
    for (int right = s - 1; right >= 1; right -= 2) {
        if (right == 6) {
            right = 5;
        }
        std::uint8_t* rightColumn = modules[right];
        std::uint8_t* leftColumn = modules[right - 1];
        if (upwards) {
            for (int y = s - 1; y >= 0; --y) {
                bit = PlaceNext(rightColumn[y], placementBits, bit);
                bit = PlaceNext(leftColumn[y], placementBits, bit);
            }
        } else {
            for (int y = 0; y < s; ++y) {
                bit = PlaceNext(rightColumn[y], placementBits, bit);
                bit = PlaceNext(leftColumn[y], placementBits, bit);
            }
        }
        upwards = !upwards;
    }
    // The free modules are the codeword bits and the version's 0 to 7 remainder bits.
    assert(bit >= totalBits && bit - totalBits <= 7);
}
