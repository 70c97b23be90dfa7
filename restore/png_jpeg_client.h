// The restore module's side of the decoding module (vantrel_png_jpeg.so),
// loaded the first time a PNG or a JPEG is read.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "bmp_reader.h"

// DecodePng and DecodeJpeg of png_jpeg_decoding.h, in the decoding module; false with
// `cause` also when the module cannot be loaded.
bool DecodePngInModule(std::span<const std::uint8_t> file, GreyImage& image, std::string& cause);
bool DecodeJpegInModule(std::span<const std::uint8_t> file, bool half, GreyImage& image,
                        std::string& cause);

// IsLargePhoto, for a file that starts as a JPEG does; any other is no photo and
// loads nothing.
bool IsLargePhotoInModule(std::span<const std::uint8_t> file);
