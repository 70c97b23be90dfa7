// The monochrome BMP file of a symbol: its sizes, its headers and its pixel
// rows, built straight from the module matrix.
//
// The image is the symbol with a quiet zone of four modules on every side
// (another margin of 0 to 40 modules when asked for), each module a square of
// moduleSize pixels. The file is a BITMAPFILEHEADER,
// a BITMAPINFOHEADER and a colour table of black (0) and white (1), then the
// rows bottom-up, 1 bit per pixel, the leftmost pixel in the top bit, each row
// padded with zero bits to a multiple of 4 bytes.
#pragma once

#include <cstdint>

#include "image_type.h"
#include "module_matrix.h"

inline constexpr std::int32_t quietZoneModules = 4;
inline constexpr std::int32_t maxMargin = 40;
inline constexpr std::int32_t bitmapHeaderBytes = 62;  // both headers and the colour table
inline constexpr std::int32_t minModuleSize = 1;
inline constexpr std::int32_t maxModuleSize = 20;
// The widest row: version 40 (177 modules) with the widest margin at module
// size 20 is 5,140 pixels.
inline constexpr std::int32_t maxRowBytes = ((177 + 2 * maxMargin) * 20 + 31) / 32 * 4;
// Screen resolution of about 96 dots per inch, in pixels per metre.
inline constexpr std::int32_t screenPixelsPerMetre = 3780;

struct BitmapGeometry {
    std::int32_t margin;        // modules of quiet zone on each side, 4 unless asked otherwise
    std::int32_t imageModules;  // D: modules per side with the quiet zone, symbolSize + 2 * margin
    std::int32_t pixelSide;     // W: pixels per side, D * moduleSize (29 to 3,700 at margin 4)
    std::int32_t rowBytes;      // R: bytes per stored row, a multiple of 4
    std::int32_t pixelBytes;    // S: R * W
    std::int32_t fileBytes;     // 62 + S (at most 1,716,862 at margin 4)
    std::int32_t pixelsPerMetre;  // the resolution stored in the header
};

// symbolSize 21 to 177, moduleSize 1 to 20, margin 0 to 40: no figure can overflow.
constexpr BitmapGeometry GeometryFor(std::int32_t symbolSize, std::int32_t moduleSize,
                                     std::int32_t margin = quietZoneModules) {
    BitmapGeometry g{};
    g.margin = margin;
    g.imageModules = symbolSize + 2 * margin;
    g.pixelSide = g.imageModules * moduleSize;
    g.rowBytes = (g.pixelSide + 31) / 32 * 4;
    g.pixelBytes = g.rowBytes * g.pixelSide;
    g.fileBytes = bitmapHeaderBytes + g.pixelBytes;
    g.pixelsPerMetre = screenPixelsPerMetre;
    return g;
}

// Fills the 62 bytes before the pixel data.
void WriteBitmapHeader(const BitmapGeometry& geometry, std::uint8_t (&header)[bitmapHeaderBytes]);

// Sizes every image writer accepts: symbolSize 21 to 177 and the layout's
// ranges (image_type.h).
constexpr bool LayoutInRange(std::int32_t symbolSize, const ImageLayout& layout) {
    return symbolSize >= 21 && symbolSize <= 177 && layout.moduleSize >= minModuleSize &&
           layout.moduleSize <= maxModuleSize && layout.margin >= 0 && layout.margin <= maxMargin &&
           layout.dpi >= 0 && layout.dpi <= 10000;
}

// The resolution of `dotsPerInch` (1 to 10,000) in pixels per metre, rounded.
constexpr std::int32_t PixelsPerMetre(std::int32_t dotsPerInch) {
    return static_cast<std::int32_t>((dotsPerInch * 10000LL + 127) / 254);
}

// Fills `row` (geometry.rowBytes bytes) with the pixels of image row
// `imageRow` (0 = the top row of the quiet zone, up to imageModules - 1):
// bit 1 white, bit 0 black for a dark module, padding bits 0.
void BuildPixelRow(const ModuleMatrix& modules, std::int32_t symbolSize, std::int32_t moduleSize,
                   const BitmapGeometry& geometry, std::int32_t imageRow, std::uint8_t* row);
