// What an image file says of itself before any pixel is decoded: its format,
// the size it declares, and whether its data can be whole. Read from the
// formats' own headers, so that an image too large for memory, or one cut
// short, is refused before a decoder allocates for it.
#pragma once

#include <cstdint>
#include <span>

enum class ImageFormat { Unknown, Png, Jpeg, Gif, Bmp, Svg, Pdf };

struct ImageHeader {
    ImageFormat format = ImageFormat::Unknown;
    // The declared size in pixels; 0 when the header does not say (or for
    // formats whose size is not in pixels: SVG and PDF).
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // False when the file ends before its data does: a missing last chunk,
    // block or marker, or less data than the declared pixels need.
    bool complete = true;
};

ImageHeader ReadImageHeader(std::span<const std::uint8_t> file);
