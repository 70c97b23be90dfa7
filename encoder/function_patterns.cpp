// Matrix assembly: the function patterns, then the stages that fill and finish the symbol.
#include <array>
#include <cassert>
#include <cstring>

#include "function_patterns.h"
#include "module_canvas.h"
#include "symbol_encoder.h"

namespace {

// x^12 + x^11 + x^10 + x^9 + x^8 + x^5 + x^2 + 1, the BCH(18, 6) code of the version information.
constexpr int versionInfoGenerator = 0x1F25;

constexpr int VersionInformation(int version) {
    int w = version << 12;
    for (int k = 0; k < 6; ++k) {
        if (w & (1 << (17 - k))) {
            w ^= versionInfoGenerator << (5 - k);
        }
    }
    return (version << 12) + w;
}

static_assert(VersionInformation(7) == 0x07C94);
static_assert(VersionInformation(40) == 0x28C69);

// Column k of a square pattern whose row r has module k at bit (side - 1 - k): bit r of the
// result is module (k, r).
constexpr std::uint32_t PatternColumn(const std::uint8_t* rows, int side, int k) {
    std::uint32_t column = 0;
    for (int r = 0; r < side; ++r) {
        column |= static_cast<std::uint32_t>((rows[r] >> (side - 1 - k)) & 1) << r;
    }
    return column;
}

template <int side>
constexpr std::array<std::uint32_t, side> PatternColumns(const std::uint8_t* rows) {
    std::array<std::uint32_t, side> columns{};
    for (int k = 0; k < side; ++k) {
        columns[k] = PatternColumn(rows, side, k);
    }
    return columns;
}

constexpr auto finderColumns = PatternColumns<7>(finderPattern);
constexpr auto alignmentColumns = PatternColumns<5>(alignmentPattern);
static_assert(finderColumns[0] == 0x7F && finderColumns[1] == 0x41 && alignmentColumns[2] == 0x15);

// The 7 x 7 finder pattern drawn with its top-left module at (x, y).
template <class Canvas>
void DrawFinderPattern(Canvas& canvas, int x, int y) {
    for (int k = 0; k < 7; ++k) {
        canvas.SetColumn(x + k, y, 7, finderColumns[k]);
    }
}

// Centred on (x, y); skipped where (x, y) is a function module already.
template <class Canvas>
void DrawAlignmentPattern(Canvas& canvas, int x, int y) {
    if (canvas.IsFunction(x, y)) {
        return;
    }
    assert(x >= 2 && y >= 2 && x + 3 <= canvas.size && y + 3 <= canvas.size);
    for (int k = 0; k < 5; ++k) {
        canvas.SetColumn(x - 2 + k, y - 2, 5, alignmentColumns[k]);
    }
}

template <class Canvas>
void DrawVersionInfo(Canvas& canvas, int version) {
    if (version < 7) {
        return;
    }
    const int s = canvas.size;
    const int w = VersionInformation(version);
    // Two 6 x 3 blocks, one above the bottom-left finder and its transpose left of the top-right.
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            const bool bit = (w >> (3 * i + j)) & 1;
            canvas.Set(i, s - 11 + j, bit);
            canvas.Set(s - 11 + j, i, bit);
        }
    }
}

// Every function module of `version` on a canvas whose modules are all free.
template <class Canvas>
void DrawFunctionPatterns(Canvas& canvas, int version) {
    const int s = canvas.size;

    DrawFinderPattern(canvas, 0, 0);
    DrawFinderPattern(canvas, s - 7, 0);
    DrawFinderPattern(canvas, 0, s - 7);

    // Separators: the light border of each finder on its inner sides.
    for (int i = 0; i < 8; ++i) {
        canvas.Set(7, i, false);
        canvas.Set(i, 7, false);
        canvas.Set(s - 8 + i, 7, false);
        canvas.Set(s - 8, i, false);
        canvas.Set(7, s - 8 + i, false);
        canvas.Set(i, s - 8, false);
    }

    // Reserve the format information area (and the dark module's place) as light, so that
    // placement passes over it and mask scoring sees it light.
    for (int i = 0; i <= 8; ++i) {
        canvas.Set(8, i, false);
        canvas.Set(i, 8, false);
    }
    for (int i = 0; i < 8; ++i) {
        canvas.Set(8, s - 8 + i, false);
        canvas.Set(s - 8 + i, 8, false);
    }

    DrawVersionInfo(canvas, version);

    // Every pairing of the coordinates; the pairings with 6 that fall on a finder are skipped by
    // DrawAlignmentPattern itself, and (6, 6) is never tried because 6 is not stored.
    const VersionInfo& row = versionTable[version];
    for (int i = 0; i < row.alignmentCount; ++i) {
        const int p = row.alignmentPositions[i];
        DrawAlignmentPattern(canvas, p, 6);
        DrawAlignmentPattern(canvas, 6, p);
        for (int j = 0; j < row.alignmentCount; ++j) {
            DrawAlignmentPattern(canvas, p, row.alignmentPositions[j]);
        }
    }

    // Timing patterns last: they agree with the alignment patterns they cross (all coordinates
    // are even) and turn (8, 6) and (6, 8) of the reserved area into dark timing modules.
    for (int i = 8; i <= s - 9; ++i) {
        canvas.Set(i, 6, i % 2 == 0);
        canvas.Set(6, i, i % 2 == 0);
    }
}

}  // namespace

void DrawFunctionLines(int version, PackedLines& free, PackedLines& dark) {
    const int n = 4 * version + 17;
    for (int x = 0; x < n; ++x) {
        for (int w = 0; w < lineWords; ++w) {
            free.line[x + 1][w] = LaneMask(n, w);
            dark.line[x + 1][w] = 0;
        }
    }
    ClearGuards(free, n);
    ClearGuards(dark, n);
    PackedCanvas canvas{free, dark, n};
    DrawFunctionPatterns(canvas, version);
}

void SymbolEncoder::BuildMatrix() {
    assert(version >= 1 && version <= 40 && symbolSize == 4 * version + 17);
    if (SelectedMatrixRoute() != MatrixRoute::Bytes) {
        BuildPackedMatrix();
        return;
    }
    std::memset(modules, 0, sizeof modules);
    modulesDirtySide = symbolSize;
    PlaceFunctionPatterns();
    PlaceCodewords();

    // Choose the mask by score, with the format area still all light.
    if (maskPattern == -1) {
        maskPattern = ChooseMask();
    }
    assert(maskPattern >= 0 && maskPattern <= 7);

    // The format area was reserved as function modules, so masking leaves it alone and the
    // format information can go in first; then mask and reduce every module to what the image
    // shows, 1 dark and 0 light.
    PlaceFormatInfo(maskPattern);
    FinishMatrix(maskPattern);
}

void SymbolEncoder::PlaceFunctionPatterns() {
    ByteCanvas canvas{modules, symbolSize};
    DrawFunctionPatterns(canvas, version);
}

void SymbolEncoder::PlaceFinderPattern(int x, int y) {
    assert(x >= 0 && y >= 0 && x + 7 <= symbolSize && y + 7 <= symbolSize);
    ByteCanvas canvas{modules, symbolSize};
    DrawFinderPattern(canvas, x, y);
}

void SymbolEncoder::PlaceAlignmentPattern(int x, int y) {
    ByteCanvas canvas{modules, symbolSize};
    DrawAlignmentPattern(canvas, x, y);
}

void SymbolEncoder::PlaceVersionInfo() {
    ByteCanvas canvas{modules, symbolSize};
    DrawVersionInfo(canvas, version);
}
