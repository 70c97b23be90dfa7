// PNG and JPEG, the formats of nearly every scan and photo, decoded straight
// to grey with libpng's simplified reader and libjpeg-turbo, without
// GdkPixbuf's colour copy of the image. Their sizes and completeness are
// checked from their headers before these are called (image_header.h).
#pragma once

#include <cstdint>
#include <new>
#include <span>
#include <string>

#include "bmp_reader.h"

// Where decoded pixels go: asked once, with the image's size, for width * height
// bytes to fill row after row from the top; null when they cannot be had, and the
// decoding then fails. Only C types, so that it crosses the decoding module's boundary.
struct PixelDestination {
    std::uint8_t* (*pixelsFor)(void* context, int width, int height);
    void* context;
};

// A destination that sizes `image` to the decoded picture (null when memory runs short).
inline PixelDestination Into(GreyImage& image) {
    return {[](void* context, int width, int height) -> std::uint8_t* {
                auto* grey = static_cast<GreyImage*>(context);
                try {
                    grey->pixels.resize(static_cast<std::size_t>(width) *
                                        static_cast<std::size_t>(height));
                } catch (const std::bad_alloc&) {
                    return nullptr;
                }
                grey->width = width;
                grey->height = height;
                return grey->pixels.data();
            },
            &image};
}

// Alpha is blended towards white. False, with libpng's reason, for a damaged file.
bool DecodePng(std::span<const std::uint8_t> file, PixelDestination to, std::string& cause);
bool DecodePng(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause);

// At the full size, or with `half` at half the width and height (libjpeg's
// scaled decoding: about a quarter of the work). False, with libjpeg's
// reason, for a damaged file.
bool DecodeJpeg(std::span<const std::uint8_t> file, bool half, PixelDestination to,
                std::string& cause);
bool DecodeJpeg(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                std::string& cause);

// A JPEG of more than about 9 megapixels that looks like a photo (colour, not
// a scan of 200 dots per inch or more): worth decoding at half size first.
bool IsLargePhoto(std::span<const std::uint8_t> file);
