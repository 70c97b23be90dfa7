// Matrix assembly: the function patterns, then the stages that fill and finish the symbol.
#include <cassert>
#include <cstring>

#include "function_patterns.h"
#include "symbol_encoder.h"

namespace {

constexpr std::uint8_t lightFunction = ModuleFlag::Function;
constexpr std::uint8_t darkFunction = ModuleFlag::Function | ModuleFlag::FunctionDark;

constexpr std::uint8_t FunctionModule(bool dark) {
    return dark ? darkFunction : lightFunction;
}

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

}  // namespace

void SymbolEncoder::BuildMatrix() {
    assert(version >= 1 && version <= 40 && symbolSize == 4 * version + 17);
    std::memset(modules, 0, sizeof modules);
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
    const int s = symbolSize;

    PlaceFinderPattern(0, 0);
    PlaceFinderPattern(s - 7, 0);
    PlaceFinderPattern(0, s - 7);

    // Separators: the light border of each finder on its inner sides.
    for (int i = 0; i < 8; ++i) {
        modules[7][i] = lightFunction;
        modules[i][7] = lightFunction;
        modules[s - 8 + i][7] = lightFunction;
        modules[s - 8][i] = lightFunction;
        modules[7][s - 8 + i] = lightFunction;
        modules[i][s - 8] = lightFunction;
    }

    // Reserve the format information area (and the dark module's place) as light, so that
    // placement passes over it and mask scoring sees it light.
    for (int i = 0; i <= 8; ++i) {
        modules[8][i] = lightFunction;
        modules[i][8] = lightFunction;
    }
    for (int i = 0; i < 8; ++i) {
        modules[8][s - 8 + i] = lightFunction;
        modules[s - 8 + i][8] = lightFunction;
    }

    PlaceVersionInfo();

    // Every pairing of the coordinates; the pairings with 6 that fall on a finder are skipped by
    // PlaceAlignmentPattern itself, and (6, 6) is never tried because 6 is not stored.
    const VersionInfo& row = versionTable[version];
    for (int i = 0; i < row.alignmentCount; ++i) {
        const int p = row.alignmentPositions[i];
        PlaceAlignmentPattern(p, 6);
        PlaceAlignmentPattern(6, p);
        for (int j = 0; j < row.alignmentCount; ++j) {
            PlaceAlignmentPattern(p, row.alignmentPositions[j]);
        }
    }

    // Timing patterns last: they agree with the alignment patterns they cross (all coordinates
    // are even) and turn (8, 6) and (6, 8) of the reserved area into dark timing modules.
    for (int i = 8; i <= s - 9; ++i) {
        modules[i][6] = FunctionModule(i % 2 == 0);
        modules[6][i] = FunctionModule(i % 2 == 0);
    }
}

void SymbolEncoder::PlaceFinderPattern(int x, int y) {
    assert(x >= 0 && y >= 0 && x + 7 <= symbolSize && y + 7 <= symbolSize);
    for (int r = 0; r < 7; ++r) {
        for (int k = 0; k < 7; ++k) {
            modules[x + k][y + r] = FunctionModule((finderPattern[r] >> (6 - k)) & 1);
        }
    }
}

void SymbolEncoder::PlaceAlignmentPattern(int x, int y) {
    if (modules[x][y] & ModuleFlag::Function) {
        return;
    }
    assert(x >= 2 && y >= 2 && x + 3 <= symbolSize && y + 3 <= symbolSize);
    for (int r = 0; r < 5; ++r) {
        for (int k = 0; k < 5; ++k) {
            modules[x - 2 + k][y - 2 + r] = FunctionModule((alignmentPattern[r] >> (4 - k)) & 1);
        }
    }
}

void SymbolEncoder::PlaceVersionInfo() {
    if (version < 7) {
        return;
    }
    const int s = symbolSize;
    const int w = VersionInformation(version);
    // Two 6 x 3 blocks, one above the bottom-left finder and its transpose left of the top-right.
    for (int i = 0; i < 6; ++i) {
        for (int j = 0; j < 3; ++j) {
            const bool bit = (w >> (3 * i + j)) & 1;
            modules[i][s - 11 + j] = FunctionModule(bit);
            modules[s - 11 + j][i] = FunctionModule(bit);
        }
    }
}
