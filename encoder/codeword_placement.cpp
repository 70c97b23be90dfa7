// Placement of the codeword bits in the two-column zigzag from the bottom-right corner.
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "symbol_encoder.h"

namespace {

using ModuleBytes = std::array<std::array<std::uint8_t, 8>, 256>;

// The eight module bytes of eight bits: DataBit for a 1, 0 for a 0. highBitFirst puts bit 7 in
// byte 0 (the order of a codeword's bits, and of rows walked downwards); lowBitFirst puts it in
// byte 7 (rows walked upwards, where the first bit goes to the bottom row).
constexpr ModuleBytes BuildModuleBytes(bool firstAtBottom) {
    ModuleBytes table{};
    for (int value = 0; value < 256; ++value) {
        for (int k = 0; k < 8; ++k) {
            const int bit = firstAtBottom ? k : 7 - k;
            table[value][k] = ((value >> bit) & 1) ? ModuleFlag::DataBit : 0;
        }
    }
    return table;
}

constexpr ModuleBytes highBitFirst = BuildModuleBytes(false);
constexpr ModuleBytes lowBitFirst = BuildModuleBytes(true);

constexpr std::uint64_t functionInEveryByte = 0x2020202020202020u;

// The odd bits of a 16-bit value, packed into 8 bits in their order.
constexpr std::uint8_t OddBits(std::uint32_t v) {
    v = (v >> 1) & 0x5555;
    v = (v | (v >> 1)) & 0x3333;
    v = (v | (v >> 2)) & 0x0F0F;
    v = (v | (v >> 4)) & 0x00FF;
    return static_cast<std::uint8_t>(v);
}

static_assert(OddBits(0xAAAA) == 0xFF && OddBits(0x5555) == 0x00 && OddBits(0x8002) == 0x81);

// The walk through one symbol: eight rows of a column pair at a time where all sixteen modules
// are free (most of the symbol), one module at a time elsewhere.
class Walk {
  public:
    // moduleBits: the stream as module bytes, one per bit, and eight 0x00 after it.
    Walk(const std::uint8_t* codewords, int totalCodewords, const std::uint8_t* moduleBits)
        : codewords_(codewords), moduleBits_(moduleBits), totalBits_(8 * totalCodewords) {}

    int BitsUsed() const { return bit_; }

    // Rows y to y + 7 of the pair, in the given direction. When a function module stands in
    // them, returns false and sets `blocked` to the offset (0 to 7) from y of the first such
    // row that the walk meets last, so that the walk can go module by module up to it before it
    // tries eight rows again.
    bool PlaceEightRows(std::uint8_t* right, std::uint8_t* left, int y, bool upwards,
                        int& blocked) {
        std::uint64_t r, l;
        std::memcpy(&r, right + y, 8);
        std::memcpy(&l, left + y, 8);
        const std::uint64_t function = (r | l) & functionInEveryByte;
        if (function != 0 || bit_ + 24 > totalBits_) {
            if constexpr (std::endian::native == std::endian::little) {
                blocked = function == 0 ? (upwards ? 7 : 0)
                          : upwards     ? std::countr_zero(function) / 8
                                        : 7 - std::countl_zero(function) / 8;
            } else {
                blocked = upwards ? 7 : 0;
            }
            return false;
        }
        // Sixteen bits, the first in bit 15: at each row the right module comes first.
        const int at = bit_ / 8;
        const std::uint32_t three = (std::uint32_t{codewords_[at]} << 16) |
                                    (std::uint32_t{codewords_[at + 1]} << 8) | codewords_[at + 2];
        const std::uint32_t sixteen = (three >> (8 - bit_ % 8)) & 0xFFFF;
        const ModuleBytes& bytes = upwards ? lowBitFirst : highBitFirst;
        std::memcpy(right + y, bytes[OddBits(sixteen)].data(), 8);
        std::memcpy(left + y, bytes[OddBits(sixteen << 1)].data(), 8);
        bit_ += 16;
        return true;
    }

    // A free module takes the next bit (the remainder modules past the last bit stay 0x00); a
    // function module is passed over without using one. Without branches: near the function
    // patterns free and function modules alternate at random, which no predictor follows.
    void PlaceOne(std::uint8_t& module) {
        const bool free = (module & ModuleFlag::Function) == 0;
        module = free ? moduleBits_[bit_] : module;
        bit_ += free ? 1 : 0;
    }

  private:
    const std::uint8_t* codewords_;
    const std::uint8_t* moduleBits_;
    int totalBits_;
    int bit_ = 0;
};

}  // namespace

void SymbolEncoder::PlaceCodewords() {
    const int s = symbolSize;
    // Where the walk goes module by module it takes the bits from their module bytes.
    for (int i = 0; i < totalCodewords; ++i) {
        std::memcpy(placementBits + 8 * i, highBitFirst[codewords[i]].data(), 8);
    }
    std::memset(placementBits + 8 * totalCodewords, 0, 8);
    Walk walk(codewords, totalCodewords, placementBits);

    // Column pairs from the right edge, the first upwards, then alternating; at each row the
    // right column before the left one. Column 6 holds the vertical timing pattern and belongs
    // to no pair, so the pair after (8, 7) is (5, 4).
    bool upwards = true;
    for (int right = s - 1; right >= 1; right -= 2) {
        if (right == 6) {
            right = 5;
        }
        std::uint8_t* rightColumn = modules[right];
        std::uint8_t* leftColumn = modules[right - 1];
        if (upwards) {
            for (int y = s - 1; y >= 0;) {
                int blocked = 7;  // module by module down to row y - 7 + blocked
                if (y >= 7 && walk.PlaceEightRows(rightColumn, leftColumn, y - 7, true, blocked)) {
                    y -= 8;
                    continue;
                }
                for (const int last = y >= 7 ? y - 7 + blocked : y; y >= last; --y) {
                    walk.PlaceOne(rightColumn[y]);
                    walk.PlaceOne(leftColumn[y]);
                }
            }
        } else {
            for (int y = 0; y < s;) {
                int blocked = 0;  // module by module up to row y + blocked
                if (y + 8 <= s && walk.PlaceEightRows(rightColumn, leftColumn, y, false, blocked)) {
                    y += 8;
                    continue;
                }
                for (const int last = y + 8 <= s ? y + blocked : y; y <= last; ++y) {
                    walk.PlaceOne(rightColumn[y]);
                    walk.PlaceOne(leftColumn[y]);
                }
            }
        }
        upwards = !upwards;
    }
    // The free modules are the codeword bits and the version's 0 to 7 remainder bits.
    assert(walk.BitsUsed() >= 8 * totalCodewords && walk.BitsUsed() - 8 * totalCodewords <= 7);
}
