// The decoding module (vantrel_png_jpeg.so): PNG and JPEG to grey pixels with
// libpng, libdeflate and libjpeg. Loaded by the restore module the first time
// a PNG or a JPEG is read, so that restoring the tool's own BMP maps and
// relocates none of those libraries. Only C types cross the boundary.
#pragma once

#include <cstddef>
#include <cstdint>

#include "module_loader.h"
#include "png_jpeg_decoding.h"
#include "translated_text.h"

inline constexpr ModuleName pngJpegModule{"vantrel_png_jpeg",
                                          MarkedForTranslation("PNG and JPEG module")};

extern "C" {

// Each decodes `file` into the pixels `to` gives, and returns 1; or returns 0
// with `cause` (a NUL-ended text of at most causeSize bytes).
int VantrelDecodePng(const unsigned char* file, std::size_t size, PixelDestination to, char* cause,
                     std::size_t causeSize);
int VantrelDecodeJpeg(const unsigned char* file, std::size_t size, int half, PixelDestination to,
                      char* cause, std::size_t causeSize);
// 1 for a JPEG worth decoding at half size first (IsLargePhoto).
int VantrelIsLargePhoto(const unsigned char* file, std::size_t size);
}
