// The format information (level and mask, BCH-protected) and the dark module.
#include <cassert>

#include "module_canvas.h"
#include "symbol_encoder.h"

namespace {

// The two-bit level indicator, by ErrorCorrectionLevel: L 01, M 00, Q 11, H 10.
constexpr int levelIndicator[4] = {1, 0, 3, 2};

// x^10 + x^8 + x^5 + x^4 + x^2 + x + 1, the BCH(15, 5) code of the format information.
constexpr int formatGenerator = 0x537;
constexpr int formatMask = 0x5412;

constexpr int FormatInformation(int level, int mask) {
    const int data = levelIndicator[level] * 8 + mask;
    int v = data << 10;
    for (int b = 14; b >= 10; --b) {
        if (v & (1 << b)) {
            v ^= formatGenerator << (b - 10);
        }
    }
    return ((data << 10) + v) ^ formatMask;
}

static_assert(FormatInformation(ErrorCorrectionLevel::M, 0) == 0x5412);
static_assert(FormatInformation(ErrorCorrectionLevel::L, 0) == 0b111011111000100);
static_assert(FormatInformation(ErrorCorrectionLevel::M, 5) == 0b100000011001110);

// First copy around the top-left finder, stepping over the timing modules (8, 6), (6, 8); the
// second along row 8 under the top-right finder (bits 0 to 7) and down column 8 beside the
// bottom-left finder (bits 8 to 14). The dark module is dark in every symbol.
template <class Canvas>
void DrawFormatInfo(Canvas& canvas, int level, int mask) {
    const int s = canvas.size;
    const int format = FormatInformation(level, mask);
    const auto bit = [format](int k) { return ((format >> k) & 1) != 0; };

    for (int k = 0; k <= 5; ++k) {
        canvas.Set(8, k, bit(k));
    }
    canvas.Set(8, 7, bit(6));
    canvas.Set(8, 8, bit(7));
    canvas.Set(7, 8, bit(8));
    for (int k = 9; k <= 14; ++k) {
        canvas.Set(14 - k, 8, bit(k));
    }

    for (int k = 0; k <= 7; ++k) {
        canvas.Set(s - 1 - k, 8, bit(k));
    }
    for (int k = 8; k <= 14; ++k) {
        canvas.Set(8, s - 15 + k, bit(k));
    }

    canvas.Set(8, s - 8, true);
}

}  // namespace

void SymbolEncoder::PlaceFormatInfo(int mask) {
    assert(level >= 0 && level <= 3 && mask >= 0 && mask <= 7);
    ByteCanvas canvas{modules, symbolSize};
    DrawFormatInfo(canvas, level, mask);
}

void DrawFormatLines(int level, int mask, int n, PackedLines& free, PackedLines& dark) {
    assert(level >= 0 && level <= 3 && mask >= 0 && mask <= 7);
    PackedCanvas canvas{free, dark, n};
    DrawFormatInfo(canvas, level, mask);
}
