// The image output of the generate command: encodes the loaded input and
// writes the symbol as a monochrome BMP file.
#pragma once

#include "generate_settings.h"

class FileOps;

// Encodes inputData/inputLength of `settings` with its level, version,
// autoExtend and maskPattern, and writes the symbol at moduleSize pixels per
// module to outputPath. Returns Ok, CapacityExceeded (the encoder refused the
// data; nothing written, settings unchanged) or SaveFailed (no file created,
// an existing file unchanged). After a successful encoding `version` holds the
// version used. The input buffer stays the caller's.
int WriteSymbolBitmap(GenerateSettings& settings);
int WriteSymbolBitmap(GenerateSettings& settings, FileOps& fileOps);
