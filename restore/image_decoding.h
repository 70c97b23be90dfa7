// Decoding an image file held in memory to grey pixels, with GdkPixbuf: PNG,
// JPEG, BMP (1 to 32 bits), PNM, TIFF and the other formats of the system's
// GdkPixbuf loaders. The tool's own 1-bit BMPs take the faster way of the
// project's BMP reader.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bmp_reader.h"

// The largest image taken, in pixels: a 177-module symbol at 40 pixels per
// module with a wide margin is far smaller.
inline constexpr std::uint64_t maxImagePixels = 1u << 28;

// Decodes `file`; transparent pixels count as white. Fails, with `cause` set
// to GdkPixbuf's reason or a short one, for a file no loader reads or
// an image above maxImagePixels.
bool DecodeImage(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause);
