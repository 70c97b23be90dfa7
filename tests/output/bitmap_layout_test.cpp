// The sizes, headers and pixel rows of the BMP file.
#include "bitmap_layout.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

struct GeometryCase {
    int symbolSize, moduleSize;
    int side, rowBytes, pixelBytes, fileBytes;
};

TEST(OutputBitmapLayout, SizesFollowTheModuleSize) {
    const GeometryCase cases[] = {
        {21, 1, 29, 4, 116, 178},                // version 1, the smallest image
        {21, 2, 58, 8, 464, 526},                // version 1 at the dialog's first module size
        {21, 4, 116, 16, 1856, 1918},            //
        {177, 20, 3700, 464, 1716800, 1716862},  // version 40, the largest image
        {25, 7, 231, 32, 7392, 7454},            // a row of 231 bits pads to 256
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.symbolSize << " modules at " << c.moduleSize);
        const BitmapGeometry g = GeometryFor(c.symbolSize, c.moduleSize);
        EXPECT_EQ(g.imageModules, c.symbolSize + 8);
        EXPECT_EQ(g.pixelSide, c.side);
        EXPECT_EQ(g.rowBytes, c.rowBytes);
        EXPECT_EQ(g.pixelBytes, c.pixelBytes);
        EXPECT_EQ(g.fileBytes, c.fileBytes);
    }
    EXPECT_EQ(maxRowBytes, GeometryFor(177, 20, maxMargin).rowBytes);
}

// The one golden file image kept: the 62 bytes before the pixels, byte for
// byte as the file format's layout gives them (BITMAPFILEHEADER,
// BITMAPINFOHEADER and the two colours, black then white) for version 1 at
// one pixel per module, the smallest file of 178 bytes.
TEST(OutputBitmapLayout, HeaderOfVersionOneAtOnePixel) {
    const std::uint8_t expected[62] = {
        'B',  'M',  0xB2, 0x00, 0x00, 0x00,  // file size 178
        0x00, 0x00, 0x00, 0x00,              // reserved
        0x3E, 0x00, 0x00, 0x00,              // pixels at 62
        0x28, 0x00, 0x00, 0x00,              // BITMAPINFOHEADER, 40 bytes
        0x1D, 0x00, 0x00, 0x00,              // width 29
        0x1D, 0x00, 0x00, 0x00,              // height 29, bottom-up
        0x01, 0x00, 0x01, 0x00,              // 1 plane, 1 bit per pixel
        0x00, 0x00, 0x00, 0x00,              // uncompressed
        0x74, 0x00, 0x00, 0x00,              // 116 bytes of pixels
        0xC4, 0x0E, 0x00, 0x00,              // 3780 pixels per metre
        0xC4, 0x0E, 0x00, 0x00,              //
        0x00, 0x00, 0x00, 0x00,              // colours used: all
        0x00, 0x00, 0x00, 0x00,              // colours important: all
        0x00, 0x00, 0x00, 0x00,              // colour 0 black
        0xFF, 0xFF, 0xFF, 0x00,              // colour 1 white
    };
    std::uint8_t header[bitmapHeaderBytes];
    std::memset(header, 0xAA, sizeof header);
    WriteBitmapHeader(GeometryFor(21, 1), header);
    EXPECT_EQ(std::vector<std::uint8_t>(header, header + 62),
              std::vector<std::uint8_t>(expected, expected + 62));
}

std::uint32_t FieldAt(const std::uint8_t* header, int offset, int width) {
    std::uint32_t value = 0;
    for (int i = width - 1; i >= 0; --i) {
        value = value << 8 | header[offset + i];
    }
    return value;
}

TEST(OutputBitmapLayout, HeaderFieldsOfTheLargestImage) {
    std::uint8_t header[bitmapHeaderBytes];
    WriteBitmapHeader(GeometryFor(177, 20), header);
    const struct {
        int offset, width;
        std::uint32_t value;
    } fields[] = {
        {0, 2, 0x4D42}, {2, 4, 1716862}, {6, 2, 0},  {8, 2, 0},  {10, 4, 62}, {14, 4, 40},
        {18, 4, 3700},  {22, 4, 3700},   {26, 2, 1}, {28, 2, 1}, {30, 4, 0},  {34, 4, 1716800},
        {38, 4, 3780},  {42, 4, 3780},   {46, 4, 0}, {50, 4, 0}, {54, 4, 0},  {58, 4, 0x00FFFFFF},
    };
    for (const auto& f : fields) {
        EXPECT_EQ(FieldAt(header, f.offset, f.width), f.value) << "at offset " << f.offset;
    }
}

struct RowCase {
    const char* what;
    int moduleSize, imageRow;
    std::vector<std::uint8_t> expected;
};

TEST(OutputBitmapLayout, PixelRowsAreMsbFirstWhiteOneAndZeroPadded) {
    // Version 1 with only two dark modules in its top row: (0, 0) and (20, 0).
    static ModuleMatrix modules{};
    modules[0][0] = 1;
    modules[20][0] = 1;
    const RowCase cases[] = {
        // A white row of 29 pixels is stored as FF FF FF F8, as the format's layout gives it.
        {"quiet zone at 1 pixel", 1, 0, {0xFF, 0xFF, 0xFF, 0xF8}},
        {"quiet zone at 2 pixels", 2, 3, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xC0}},
        {"pixels 4 and 24 dark", 1, 4, {0xF7, 0xFF, 0xFF, 0x78}},
        {"pixels 8-9 and 48-49 dark", 2, 4, {0xFF, 0x3F, 0xFF, 0xFF, 0xFF, 0xFF, 0x3F, 0xC0}},
        {"below the top row: all light", 1, 5, {0xFF, 0xFF, 0xFF, 0xF8}},
        {"bottom quiet zone", 1, 28, {0xFF, 0xFF, 0xFF, 0xF8}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const BitmapGeometry g = GeometryFor(21, c.moduleSize);
        std::vector<std::uint8_t> row(static_cast<std::size_t>(g.rowBytes), 0x55);
        BuildPixelRow(modules, 21, c.moduleSize, g, c.imageRow, row.data());
        EXPECT_EQ(row, c.expected);
    }
}

// Every row of a random symbol at every module size against the pixels read
// one by one: a row is built from whole runs of bits, and a run that starts
// or ends inside a byte or a 32-bit word must still land on its own pixels.
// Any byte but 0 is dark, and what the matrix holds beyond a smaller symbol's
// side is not part of it.
TEST(OutputBitmapLayout, EveryRowMatchesItsPixelsAtEveryModuleSize) {
    static ModuleMatrix modules{};
    std::mt19937 random(4711);
    for (auto& column : modules) {
        for (auto& module : column) {
            module = static_cast<std::uint8_t>(random() % 2 == 0 ? 0 : 1 + random() % 255);
        }
    }
    // Margins whose pixels end on a byte boundary and off it, at any module size.
    for (const int margin : {0, 3, 4}) {
        for (const int size : {21, 57, 177}) {
            for (int m = minModuleSize; m <= maxModuleSize; ++m) {
                const BitmapGeometry g = GeometryFor(size, m, margin);
                std::vector<std::uint8_t> row(static_cast<std::size_t>(g.rowBytes));
                int wrongRows = 0;
                for (int imageRow = 0; imageRow < g.imageModules; ++imageRow) {
                    std::vector<std::uint8_t> expected(row.size(), 0);
                    for (int pixel = 0; pixel < g.pixelSide; ++pixel) {
                        const int mx = pixel / m - margin;
                        const int my = imageRow - margin;
                        const bool dark =
                            mx >= 0 && mx < size && my >= 0 && my < size && modules[mx][my] != 0;
                        if (!dark) {
                            expected[pixel / 8] |= static_cast<std::uint8_t>(0x80 >> (pixel % 8));
                        }
                    }
                    std::fill(row.begin(), row.end(), 0x55);
                    BuildPixelRow(modules, size, m, g, imageRow, row.data());
                    if (row != expected && ++wrongRows < 3) {
                        ADD_FAILURE() << "symbol " << size << ", module size " << m << ", margin "
                                      << margin << ", row " << imageRow;
                    }
                }
            }
        }
    }
}

}  // namespace
