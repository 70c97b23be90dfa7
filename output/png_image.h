// Writing a finished module matrix as a PNG image: 1-bit greyscale, the same
// pixels as the BMP (the quiet zone of `layout.margin` modules included, each
// module a square of `layout.moduleSize` pixels), with the resolution in a
// pHYs chunk when `layout.dpi` is given.
#pragma once

#include <cstdint>

#include "image_type.h"
#include "module_matrix.h"

class ImageSink;

// Writes the image to `sink` and finishes it. False when a size is out of
// range, memory runs out or a write fails.
bool WritePngImage(const ModuleMatrix& modules, std::int32_t symbolSize, const ImageLayout& layout,
                   ImageSink& sink);
