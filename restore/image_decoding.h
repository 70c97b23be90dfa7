// Decoding an image file held in memory to grey pixels: the tool's own 1-bit
// BMPs with the project's BMP reader, PNG with libpng, JPEG with libjpeg, and
// BMP of other depths, GIF, PNM, TIFF and the other formats of the system's
// GdkPixbuf loaders through the page module.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bmp_reader.h"

// The largest image taken, in pixels: a 177-module symbol at 40 pixels per
// module with a wide margin is far smaller.
inline constexpr std::uint64_t maxImagePixels = 1u << 28;

// Decodes `file` (a JPEG at half size with `half`); transparent pixels count
// as white. Fails, with `cause` set to the decoder's reason or a short one,
// for a file no decoder reads, an image above maxImagePixels or one cut short
// (both told from its header, before decoding).
bool DecodeImage(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                 std::string& cause);

// A BMP of 1 bit per pixel, the tool's own kind.
bool IsMonochromeBmp(std::span<const std::uint8_t> file);

// A PDF or an SVG is no image: its pages are drawn by the page module for the search.
enum class DocumentKind { None, Pdf, Svg };
DocumentKind DocumentKindOf(std::span<const std::uint8_t> file);

// An SVG is drawn by librsvg only when it draws nothing but its own shapes:
// no other image (an embedded one is decoded at its own size, whatever the
// drawing's), no outside file, no entity that expands.
bool SvgDrawsOnlyItself(std::span<const std::uint8_t> file);
