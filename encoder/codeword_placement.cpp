// Placement of the codeword bits in the two-column zigzag from the bottom-right corner.
#include <cassert>

#include "symbol_encoder.h"

void SymbolEncoder::PlaceCodewords() {
    const int s = symbolSize;
    const int totalBits = 8 * totalCodewords;
    int bit = 0;
    bool upwards = true;

    // Column pairs from the right edge; column 6 holds the vertical timing pattern and belongs
    // to no pair, so the pair after (8, 7) is (5, 4).
    for (int right = s - 1; right >= 1 && bit < totalBits; right -= 2) {
        if (right == 6) {
            right = 5;
        }
        for (int step = 0; step < s && bit < totalBits; ++step) {
            const int y = upwards ? s - 1 - step : step;
            for (int x = right; x >= right - 1 && bit < totalBits; --x) {
                if (modules[x][y] & ModuleFlag::Function) {
                    continue;
                }
                const int codeword = codewords[bit / 8];
                const bool one = (codeword >> (7 - bit % 8)) & 1;
                modules[x][y] = one ? ModuleFlag::DataBit : 0;
                ++bit;
            }
        }
        upwards = !upwards;
    }
    // The version table never asks for more bits than the free modules hold.
    assert(bit == totalBits);
}
