/*
 * Turns a 1-bit BMP into one grey byte per pixel, top row first. The header fields are read as
 * little-endian numbers, and the colour table and all rows are checked to lie inside the file
 * before either is read. The two colours then become grey values, and rows are expanded through a
 * lookup table built from them. `image` is changed only once every check has passed.
 */
#include "bmp_reader.h"

#include <array>
#include <cstring>

namespace {

constexpr std::int64_t maxSide = 16384;

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// Green counts twice, so the sum is at most 4 * 255 = 1020 and the quotient fits a byte; pure red
// gives 255 / 4 = 63.
std::uint8_t Luminance(std::span<const std::uint8_t> b, std::size_t entry) {
    // RGBQUAD: blue, green, red, reserved.
    const unsigned sum = b[entry] + 2u * b[entry + 1] + b[entry + 2];
    return static_cast<std::uint8_t>(sum / 4);
}

}  // namespace

bool DecodeMonochromeBmp(std::span<const std::uint8_t> file, GreyImage& image) {
    constexpr std::size_t infoStart = 14;
    // The fields read below end at byte 50, within the 54 required here, so Le16 and Le32, which
    // check no bounds, stay inside the file.
    if (file.size() < infoStart + 40 || file[0] != 'B' || file[1] != 'M') {
        return false;
    }
    const std::uint32_t pixelOffset = Le32(file, 10);
    const std::uint32_t infoSize = Le32(file, 14);
    const auto width = static_cast<std::int32_t>(Le32(file, 18));
    const auto rawHeight = static_cast<std::int32_t>(Le32(file, 22));
    const std::uint32_t bitCount = Le16(file, 28);
    const std::uint32_t compression = Le32(file, 30);
    const std::uint32_t coloursUsed = Le32(file, 46);
    if (infoSize < 40 || bitCount != 1 || compression != 0 || width <= 0 || rawHeight == 0 ||
        rawHeight == INT32_MIN || coloursUsed > 2) {
        return false;
    }
    const bool bottomUp = rawHeight > 0;
    const std::int64_t height = bottomUp ? rawHeight : -static_cast<std::int64_t>(rawHeight);
    if (width > maxSide || height > maxSide) {
        return false;
    }

    const std::size_t tableStart = infoStart + infoSize;
    // Rows are padded to 4 bytes: 33 pixels take 64 / 32 * 4 = 8.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    if (tableStart + 8 > file.size() || pixelOffset < tableStart + 8 ||
        pixelOffset + rowBytes * static_cast<std::size_t>(height) > file.size()) {
        return false;
    }
    const std::uint8_t colour[2] = {Luminance(file, tableStart), Luminance(file, tableStart + 4)};

    // Each stored byte is eight pixels, most significant bit first: a table of the eight grey
    // values of every byte turns a row into pixels a byte at a time.
    std::array<std::array<std::uint8_t, 8>, 256> eightPixels;
    for (std::size_t byte = 0; byte < eightPixels.size(); ++byte) {
        for (std::size_t bit = 0; bit < 8; ++bit) {
            // Bit 0 here is the leftmost pixel: byte 0x80 gives colour[1], then seven times
            // colour[0].
            eightPixels[byte][bit] = colour[(byte >> (7 - bit)) & 1];
        }
    }
    image.width = width;
    image.height = static_cast<std::int32_t>(height);
    image.pixels.resize(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    const std::size_t wholeBytes = static_cast<std::size_t>(width) / 8;
    const std::size_t lastPixels = static_cast<std::size_t>(width) % 8;
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t stored = bottomUp ? height - 1 - y : y;
        const std::uint8_t* row = file.data() + pixelOffset + rowBytes * stored;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::size_t i = 0; i < wholeBytes; ++i) {
            std::memcpy(out + 8 * i, eightPixels[row[i]].data(), 8);
        }
        if (lastPixels != 0) {
            // At width 29, three whole bytes are followed by 5 pixels; copying all 8 would run
            // into the next row, or past the vector's end on the last.
            std::memcpy(out + 8 * wholeBytes, eightPixels[row[wholeBytes]].data(), lastPixels);
        }
    }
    return true;
}
