/*
 * Turns the bytes of a 1-bit BMP into one grey byte per pixel, top row first. The header fields
 * are checked first, then that the colour table and the pixel rows lie within the file, and only
 * then are those read. Fields are put together byte by byte, so neither alignment nor the host's
 * byte order matters. `image` is changed only after the checks pass, so a false result leaves it
 * as it was.
 */
#include "bmp_reader.h"

namespace {

constexpr std::int64_t maxSide = 16384;

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

std::uint32_t Le32(std::span<const std::uint8_t> b, std::size_t at) {
    return Le16(b, at) | (Le16(b, at + 2) << 16);
}

// Green counts twice; the sum is at most 4 * 255 = 1020, so the quotient fits a byte.
std::uint8_t Luminance(std::span<const std::uint8_t> b, std::size_t entry) {
    // RGBQUAD: blue, green, red, reserved.
    const unsigned sum = b[entry] + 2u * b[entry + 1] + b[entry + 2];
    return static_cast<std::uint8_t>(sum / 4);
}

}  // namespace

bool DecodeMonochromeBmp(std::span<const std::uint8_t> file, GreyImage& image) {
    constexpr std::size_t infoStart = 14;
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
    // Stored rows are padded to 4 bytes: width 33 gives 64 / 32 * 4 = 8.
    const std::size_t rowBytes = (static_cast<std::size_t>(width) + 31) / 32 * 4;
    // Both 4-byte entries are read below, even where coloursUsed is 1, so 8 bytes must be there.
    if (tableStart + 8 > file.size() || pixelOffset < tableStart + 8 ||
        pixelOffset + rowBytes * static_cast<std::size_t>(height) > file.size()) {
        return false;
    }
    const std::uint8_t colour[2] = {Luminance(file, tableStart), Luminance(file, tableStart + 4)};

    image.width = width;
    image.height = static_cast<std::int32_t>(height);
    image.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    for (std::int64_t y = 0; y < height; ++y) {
        const std::int64_t stored = bottomUp ? height - 1 - y : y;
        const std::uint8_t* row = file.data() + pixelOffset + rowBytes * stored;
        std::uint8_t* out = image.pixels.data() + static_cast<std::size_t>(y) * width;
        for (std::int32_t x = 0; x < width; ++x) {
            // Pixel 10 is in byte 1, at shift 7 - 2 = 5.
            out[x] = colour[(row[x >> 3] >> (7 - (x & 7))) & 1];
        }
    }
    return true;
}
