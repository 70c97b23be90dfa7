#include "bitmap_layout.h"

#include <cstring>

namespace {

// Screen resolution of about 96 dots per inch, in pixels per metre.
constexpr std::int32_t pixelsPerMetre = 3780;

void PutLe16(std::uint8_t* at, std::uint32_t value) {
    at[0] = static_cast<std::uint8_t>(value);
    at[1] = static_cast<std::uint8_t>(value >> 8);
}

void PutLe32(std::uint8_t* at, std::uint32_t value) {
    PutLe16(at, value & 0xFFFF);
    PutLe16(at + 2, value >> 16);
}

}  // namespace

void WriteBitmapHeader(const BitmapGeometry& g, std::uint8_t (&header)[bitmapHeaderBytes]) {
    std::memset(header, 0, sizeof header);
    const auto side = static_cast<std::uint32_t>(g.pixelSide);

    // BITMAPFILEHEADER
    header[0] = 'B';
    header[1] = 'M';
    PutLe32(header + 2, static_cast<std::uint32_t>(g.fileBytes));
    PutLe32(header + 10, bitmapHeaderBytes);  // the pixels follow the colour table

    // BITMAPINFOHEADER; a positive height stores the rows bottom-up
    PutLe32(header + 14, 40);
    PutLe32(header + 18, side);
    PutLe32(header + 22, side);
    PutLe16(header + 26, 1);  // planes
    PutLe16(header + 28, 1);  // bits per pixel
    PutLe32(header + 34, static_cast<std::uint32_t>(g.pixelBytes));
    PutLe32(header + 38, pixelsPerMetre);
    PutLe32(header + 42, pixelsPerMetre);

    // Colour table: entry 0 black (already zero), entry 1 white.
    header[58] = 0xFF;
    header[59] = 0xFF;
    header[60] = 0xFF;
}

void BuildPixelRow(const ModuleMatrix& modules, std::int32_t symbolSize, std::int32_t moduleSize,
                   const BitmapGeometry& g, std::int32_t imageRow, std::uint8_t* row) {
    const std::int32_t y = imageRow - quietZoneModules;
    const bool rowInSymbol = y >= 0 && y < symbolSize;
    const std::uint64_t whiteBits = (std::uint64_t{1} << moduleSize) - 1;

    // The pixels are shifted in a module at a time (at most 20 bits) and
    // leave as whole bytes, so fewer than 8 bits ever wait in `pending`.
    std::uint64_t pending = 0;
    std::int32_t pendingBits = 0;
    std::uint8_t* out = row;
    for (std::int32_t column = 0; column < g.imageModules; ++column) {
        const std::int32_t x = column - quietZoneModules;
        const bool dark = rowInSymbol && x >= 0 && x < symbolSize && modules[x][y] != 0;
        pending = (pending << moduleSize) | (dark ? 0 : whiteBits);  // black is bit 0
        pendingBits += moduleSize;
        while (pendingBits >= 8) {
            pendingBits -= 8;
            *out++ = static_cast<std::uint8_t>(pending >> pendingBits);
        }
    }
    if (pendingBits > 0) {
        *out++ = static_cast<std::uint8_t>(pending << (8 - pendingBits));
    }
    // The row's padding bits are zero.
    std::memset(out, 0, static_cast<std::size_t>(row + g.rowBytes - out));
}
