// Writing a finished module matrix as a monochrome BMP file.
#pragma once

#include <cstdint>

#include "module_matrix.h"

class FileOps;

// Writes the symbol of `symbolSize` modules (21 to 177; a module is dark where
// its byte is non-zero) at `moduleSize` pixels per module (1 to 20) to `path`.
// The file appears complete or not at all: on false no file was created and
// an existing file of that name is unchanged. Sizes out of range give false.
bool WriteMatrixBitmap(const ModuleMatrix& modules, std::int32_t symbolSize,
                       std::int32_t moduleSize, const char* path, FileOps& fileOps);
