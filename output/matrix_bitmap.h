// Writing a finished module matrix as a monochrome BMP file.
#pragma once

#include <cstdint>

#include "image_type.h"
#include "module_matrix.h"

class FileOps;
struct FailureCause;
class ImageSink;

// Writes the symbol of `symbolSize` modules (21 to 177; a module is dark where
// its byte is non-zero) at `moduleSize` pixels per module (1 to 20) to `path`.
// The file appears complete or not at all: on false no file was created and
// an existing file of that name is unchanged, and `cause` (if given) says which
// call failed on which path. Sizes out of range give false.
bool WriteMatrixBitmap(const ModuleMatrix& modules, std::int32_t symbolSize,
                       std::int32_t moduleSize, const char* path, FileOps& fileOps,
                       FailureCause* cause = nullptr);

// The same BMP with the margin and resolution of `layout` (with no dpi the
// header says 96 dpi, as above), written to `sink` and finished. False when a
// size is out of range or a write fails.
bool WriteMatrixBitmap(const ModuleMatrix& modules, std::int32_t symbolSize,
                       const ImageLayout& layout, ImageSink& sink);
