// Placement of the codeword bits in the two-column zigzag from the bottom-right corner.
#include <array>
#include <bit>
#include <cassert>
#include <cstring>

#include "symbol_encoder.h"

namespace {

// The module bytes of a codeword's eight bits, most significant first: DataBit for a 1, 0 for a 0.
constexpr std::array<std::array<std::uint8_t, 8>, 256> BuildCodewordModules() {
    std::array<std::array<std::uint8_t, 8>, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int k = 0; k < 8; ++k) {
            table[value][k] = ((value >> (7 - k)) & 1) ? ModuleFlag::DataBit : 0;
        }
    }
    return table;
}

constexpr auto codewordModules = BuildCodewordModules();

// Eight bits of the stream over four rows of a column pair with all modules free: the module
// bytes of the right and of the left column, top row first.
struct FourRows {
    std::uint8_t right[4];
    std::uint8_t left[4];
};

constexpr std::array<FourRows, 256> BuildFourRows(bool upwards) {
    std::array<FourRows, 256> table{};
    for (int value = 0; value < 256; ++value) {
        for (int k = 0; k < 4; ++k) {  // the k-th row the walk meets
            const int row = upwards ? 3 - k : k;
            table[value].right[row] = ((value >> (7 - 2 * k)) & 1) ? ModuleFlag::DataBit : 0;
            table[value].left[row] = ((value >> (6 - 2 * k)) & 1) ? ModuleFlag::DataBit : 0;
        }
    }
    return table;
}

constexpr auto fourRowsDownwards = BuildFourRows(false);
constexpr auto fourRowsUpwards = BuildFourRows(true);

constexpr std::uint64_t functionInEveryByte = 0x2020202020202020u;

// The walk through one symbol: eight rows of a column pair at a time where all sixteen modules
// are free (most of the symbol), one module at a time elsewhere.
class Walk {
  public:
    // moduleBits: the stream as module bytes, one per bit, and eight 0x00 after it.
    Walk(const std::uint8_t* codewords, int totalCodewords, const std::uint8_t* moduleBits)
        : codewords(codewords), moduleBits(moduleBits), totalBits(8 * totalCodewords) {}

    int BitsUsed() const { return bit; }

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
        if (function != 0 || bit + 24 > totalBits) {
            if constexpr (std::endian::native == std::endian::little) {
                blocked = function == 0 ? (upwards ? 7 : 0)
                          : upwards     ? std::countr_zero(function) / 8
                                        : 7 - std::countl_zero(function) / 8;
            } else {
                blocked = upwards ? 7 : 0;
            }
            return false;
        }
        // Sixteen bits: the first eight fill the first four rows of the walk, the next eight
        // the other four, at each row the right module first.
        const int at = bit / 8;
        const std::uint32_t three = (std::uint32_t{codewords[at]} << 16) |
                                    (std::uint32_t{codewords[at + 1]} << 8) | codewords[at + 2];
        const std::uint32_t sixteen = three >> (8 - bit % 8);
        const FourRows& first =
            (upwards ? fourRowsUpwards : fourRowsDownwards)[(sixteen >> 8) & 0xFF];
        const FourRows& second = (upwards ? fourRowsUpwards : fourRowsDownwards)[sixteen & 0xFF];
        // Upwards the walk starts at the bottom: its first four rows are y + 4 to y + 7.
        const FourRows& top = upwards ? second : first;
        const FourRows& bottom = upwards ? first : second;
        std::memcpy(right + y, top.right, 4);
        std::memcpy(right + y + 4, bottom.right, 4);
        std::memcpy(left + y, top.left, 4);
        std::memcpy(left + y + 4, bottom.left, 4);
        bit += 16;
        return true;
    }

    // A free module takes the next bit (the remainder modules past the last bit stay 0x00); a
    // function module is passed over without using one. Without branches: near the function
    // patterns free and function modules alternate at random, which no predictor follows.
    void PlaceOne(std::uint8_t& module) {
        const bool free = (module & ModuleFlag::Function) == 0;
        module = free ? moduleBits[bit] : module;
        bit += free ? 1 : 0;
    }

  private:
    const std::uint8_t* codewords;
    const std::uint8_t* moduleBits;
    int totalBits;
    int bit = 0;
};

}  // namespace

void SymbolEncoder::PlaceCodewords() {
    const int s = symbolSize;
    // Where the walk goes module by module it takes the bits from their module bytes.
    const int total = totalCodewords;  // a local: the byte stores below could alias the field
    for (int i = 0; i < total; ++i) {
        std::memcpy(placementBits + 8 * i, codewordModules[codewords[i]].data(), 8);
    }
    std::memset(placementBits + 8 * total, 0, 8);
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
