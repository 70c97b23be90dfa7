#include "bitmap_layout.h"

#include <cstring>

namespace {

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
    PutLe32(header + 38, static_cast<std::uint32_t>(g.pixelsPerMetre));
    PutLe32(header + 42, static_cast<std::uint32_t>(g.pixelsPerMetre));

    // Colour table: entry 0 black (already zero), entry 1 white.
    header[58] = 0xFF;
    header[59] = 0xFF;
    header[60] = 0xFF;
}

void BuildPixelRow(const ModuleMatrix& modules, std::int32_t symbolSize, std::int32_t moduleSize,
                   const BitmapGeometry& g, std::int32_t imageRow, std::uint8_t* row) {
    const std::int32_t y = imageRow - g.margin;
    const auto rowBytes = static_cast<std::size_t>(g.rowBytes);
    const std::size_t pixelBytes = (static_cast<std::size_t>(g.pixelSide) + 7) / 8;
    if (y < 0 || y >= symbolSize) {
        // All quiet zone: white pixels, then the zero padding.
        std::memset(row, 0xFF, pixelBytes);
        row[pixelBytes - 1] =
            static_cast<std::uint8_t>(0xFF00u >> (g.pixelSide - (pixelBytes - 1) * 8));
        std::memset(row + pixelBytes, 0, rowBytes - pixelBytes);
        return;
    }

    // The pixels are shifted in at most 32 at a time and leave 32 at a time,
    // so fewer than 64 bits ever wait in `pending`. The modules are random,
    // so their colour picks bits, not a branch.
    const std::uint32_t whiteBits = (std::uint32_t{1} << moduleSize) - 1;
    std::uint64_t pending = 0;
    std::int32_t pendingBits = 0;
    std::uint8_t* out = row;
    const auto put = [&](std::uint32_t bits, std::int32_t width) {
        pending = (pending << width) | bits;
        pendingBits += width;
        if (pendingBits >= 32) {
            pendingBits -= 32;
            const auto word = static_cast<std::uint32_t>(pending >> pendingBits);
            out[0] = static_cast<std::uint8_t>(word >> 24);
            out[1] = static_cast<std::uint8_t>(word >> 16);
            out[2] = static_cast<std::uint8_t>(word >> 8);
            out[3] = static_cast<std::uint8_t>(word);
            out += 4;
        }
    };
    const auto white = [&](std::int32_t x) { return modules[x][y] == 0; };  // black is bit 0
    for (std::int32_t q = 0; q < g.margin; ++q) {
        put(whiteBits, moduleSize);
    }
    std::int32_t x = 0;
    if (moduleSize <= 8) {
        // Four modules at a time, up to 32 pixels: their colours pick the
        // pixels from a table of the sixteen patterns at this module size.
        std::uint32_t pattern[16];
        for (std::uint32_t colours = 0; colours < 16; ++colours) {
            pattern[colours] = 0;
            for (int i = 3; i >= 0; --i) {
                pattern[colours] = (pattern[colours] << moduleSize) |
                                   (whiteBits & (std::uint32_t{0} - ((colours >> i) & 1)));
            }
        }
        for (; x + 4 <= symbolSize; x += 4) {
            const std::uint32_t colours =
                std::uint32_t{white(x)} << 3 | std::uint32_t{white(x + 1)} << 2 |
                std::uint32_t{white(x + 2)} << 1 | std::uint32_t{white(x + 3)};
            put(pattern[colours], 4 * moduleSize);
        }
    }
    for (; x < symbolSize; ++x) {
        put(whiteBits & (std::uint32_t{0} - std::uint32_t{white(x)}), moduleSize);
    }
    for (std::int32_t q = 0; q < g.margin; ++q) {
        put(whiteBits, moduleSize);
    }
    // The last bits go out left-aligned; the row's padding bits are zero.
    for (; pendingBits > 0; pendingBits -= 8) {
        *out++ = static_cast<std::uint8_t>(pendingBits >= 8 ? pending >> (pendingBits - 8)
                                                            : pending << (8 - pendingBits));
    }
    std::memset(out, 0, static_cast<std::size_t>(row + rowBytes - out));
}
