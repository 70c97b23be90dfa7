// Reading an uncompressed 1-bit BMP file back into 8-bit grey pixels, for
// checking a written symbol with a QR Code reader.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

struct GreyImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;  // row after row from the top, 0 black to 255 white
};

// Decodes a BMP of 1 bit per pixel (BITMAPINFOHEADER or later, bottom-up or
// top-down, a two-entry colour table). Returns false for anything else, for a
// truncated file and for images above 16384 pixels per side.
bool DecodeMonochromeBmp(std::span<const std::uint8_t> file, GreyImage& image);
