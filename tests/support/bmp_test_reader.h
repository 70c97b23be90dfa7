// Independent readers of a written BMP for the tests: the pixel bits read
// straight from the layout, and ImageMagick's view of the same file.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "file_test_support.h"

// Pixel (x, y), x from the left and y from the top, black exactly when its bit
// is 0: rows stored bottom-up, leftmost pixel in the top bit of each row.
class StoredPixels {
  public:
    explicit StoredPixels(std::vector<std::uint8_t> file) : bytes(std::move(file)) {
        if (bytes.size() >= 62) {
            side = bytes[18] | bytes[19] << 8;
            rowBytes = (side + 31) / 32 * 4;
        }
    }
    bool Black(int x, int y) const {
        const std::size_t at = 62 + static_cast<std::size_t>(side - 1 - y) * rowBytes + x / 8;
        return ((bytes[at] >> (7 - x % 8)) & 1) == 0;
    }
    // The stored row `row` (0 = first in the file, the bottom of the image).
    const std::uint8_t* StoredRow(int row) const { return bytes.data() + 62 + row * rowBytes; }

    std::vector<std::uint8_t> bytes;
    int side = 0;
    int rowBytes = 0;
};

// The image as ImageMagick decodes it, one byte per pixel (0 black, 255
// white), rows from the top; empty when it cannot read the file.
struct MagickImage {
    int width = 0, height = 0;
    std::vector<std::uint8_t> grey;
};

inline MagickImage ReadWithImageMagick(const std::string& bmpPath, const std::string& pgmPath) {
    MagickImage image;
    const std::string command =
        "/usr/bin/convert '" + bmpPath + "' -depth 8 'pgm:" + pgmPath + "' 2>/dev/null";
    if (std::system(command.c_str()) != 0) {
        return image;
    }
    const std::vector<std::uint8_t> pgm = ReadBytes(pgmPath);
    // "P5\n<width> <height>\n255\n" then the pixels.
    int maxValue = 0, consumed = 0;
    const std::string head(pgm.begin(), pgm.begin() + std::min<std::size_t>(pgm.size(), 64));
    if (std::sscanf(head.c_str(), "P5 %d %d %d%n", &image.width, &image.height, &maxValue,
                    &consumed) != 3 ||
        maxValue != 255) {
        return {};
    }
    const std::size_t start = static_cast<std::size_t>(consumed) + 1;
    const std::size_t count = static_cast<std::size_t>(image.width) * image.height;
    if (pgm.size() < start + count) {
        return {};
    }
    image.grey.assign(pgm.begin() + static_cast<std::ptrdiff_t>(start),
                      pgm.begin() + static_cast<std::ptrdiff_t>(start + count));
    return image;
}
