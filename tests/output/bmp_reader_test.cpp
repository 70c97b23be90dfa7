// Reading our own 1-bit BMP back: what the reader refuses, and the rows and
// colour tables of other writers read the same.
#include "bmp_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "file_test_support.h"
#include "matrix_bitmap.h"
#include "symbol_encoder.h"

namespace {

// Encodes `data` at level M and writes its BMP at `moduleSize` pixels per module.
std::string WriteSymbol(const TempFolder& folder, const std::vector<std::uint8_t>& data,
                        int moduleSize) {
    const auto encoder = std::make_unique<SymbolEncoder>();  // too large for the stack
    // A helper that returns a value can't use the ASSERT macros, so a failed encode or write is
    // only recorded and the path is returned anyway.
    EXPECT_EQ(encoder->Encode(1, 1, 1, -1, data.data(), static_cast<int>(data.size())), 1);
    std::string path = folder / "read.bmp";
    EXPECT_TRUE(WriteMatrixBitmap(encoder->modules, encoder->symbolSize, moduleSize, path.c_str(),
                                  SystemFileOps()));
    return path;
}

// Decodes an intact file first, so that each later refusal can be put down to the one change made
// to it.
TEST(OutputBmpReader, TheReaderRefusesDamagedOrForeignBitmaps) {
    TempFolder folder;
    const std::vector<std::uint8_t> data = BytesOf("abc");
    const std::vector<std::uint8_t> good = ReadBytes(WriteSymbol(folder, data, 2));
    GreyImage image;
    ASSERT_TRUE(DecodeMonochromeBmp(good, image));
    // 21 modules plus a quiet zone of 4 on each side make 29, times 2 pixels gives 58.
    EXPECT_EQ(image.width, 58);
    EXPECT_EQ(image.height, 58);
    EXPECT_EQ(image.pixels.front(), 255) << "top-left quiet zone is white";
    // The quiet zone covers pixels 0 to 7, so (8, 8) is the first pixel of the finder.
    EXPECT_EQ(image.pixels[8 * 58 + 8], 0) << "top-left finder is black";

    const struct {
        const char* what;
        std::size_t offset;
        std::uint8_t value;
    } damages[] = {
        {"not BM", 0, 'X'},
        {"4 bits per pixel", 28, 4},
        {"compressed", 30, 1},
        {"zero width", 18, 0},
        {"huge width", 21, 0x7F},
        {"pixels past the end", 11, 0x70},
        {"short info header", 14, 12},
    };
    // Each case damages a fresh copy, so no earlier damage can cause the refusal.
    for (const auto& d : damages) {
        std::vector<std::uint8_t> bad = good;
        if (d.offset == 18) {
            // Width is a little-endian 32-bit field at 18. For 58 its upper two bytes are already
            // 0, so clearing the lower two makes it zero.
            bad[18] = bad[19] = 0;
        } else {
            bad[d.offset] = d.value;
        }
        EXPECT_FALSE(DecodeMonochromeBmp(bad, image)) << d.what;
    }
    // 61 bytes is one short of the 62 taken by the headers (14 + 40) and the two colour entries
    // (8); the last length lacks a single pixel byte.
    for (const std::size_t length : {std::size_t{0}, std::size_t{61}, good.size() - 1}) {
        const std::vector<std::uint8_t> truncated(good.begin(), good.begin() + length);
        EXPECT_FALSE(DecodeMonochromeBmp(truncated, image)) << length << " bytes";
    }
}

// Other writers store rows top-down or swap the colour table; the pixels
// read must be the same.
TEST(OutputBmpReader, TopDownRowsAndASwappedColourTableReadTheSame) {
    TempFolder folder;
    const std::vector<std::uint8_t> data = BytesOf("orientation");
    const std::vector<std::uint8_t> good = ReadBytes(WriteSymbol(folder, data, 3));
    GreyImage expected;
    ASSERT_TRUE(DecodeMonochromeBmp(good, expected));
    const std::size_t side = static_cast<std::size_t>(expected.width);
    // Rows are padded to whole 4-byte units: a side of 87 gives 118 / 32 = 3 units, 12 bytes.
    const std::size_t rowBytes = (side + 31) / 32 * 4;

    std::vector<std::uint8_t> topDown = good;
    // A negative height marks top-down rows. Unsigned wrap-around gives its two's complement,
    // 0xFFFFFFA9 for 87, stored low byte first at 22.
    const std::uint32_t negative = 0u - static_cast<std::uint32_t>(side);
    for (int i = 0; i < 4; ++i) {
        topDown[22 + i] = static_cast<std::uint8_t>(negative >> (8 * i));
    }
    // Reads from the untouched original, as reversing in place would overwrite rows still needed.
    for (std::size_t row = 0; row < side; ++row) {
        std::copy_n(good.begin() + 62 + static_cast<std::ptrdiff_t>((side - 1 - row) * rowBytes),
                    rowBytes, topDown.begin() + 62 + static_cast<std::ptrdiff_t>(row * rowBytes));
    }

    std::vector<std::uint8_t> swapped = good;
    for (std::size_t i = 54; i < 62; ++i) {
        swapped[i] = good[i < 58 ? i + 4 : i - 4];
    }
    // Inverting every index cancels the swapped colours. Padding bits turn to ones as well, and
    // must not show up in the pixels.
    for (std::size_t i = 62; i < swapped.size(); ++i) {
        swapped[i] = static_cast<std::uint8_t>(~good[i]);
    }

    for (const auto* variant : {&topDown, &swapped}) {
        GreyImage image;
        ASSERT_TRUE(DecodeMonochromeBmp(*variant, image));
        EXPECT_EQ(image.width, expected.width);
        EXPECT_EQ(image.height, expected.height);
        EXPECT_EQ(image.pixels, expected.pixels);
    }
}

}  // namespace
