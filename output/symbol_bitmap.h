// The image output of the generate command: encodes the loaded input and
// writes the symbol as a monochrome BMP file, or as another image type.
#pragma once

#include <cstdint>

#include "generate_settings.h"
#include "image_type.h"

class FileOps;
struct FailureCause;

// Encodes inputData/inputLength of `settings` with its level, version,
// autoExtend and maskPattern, and writes the symbol at moduleSize pixels per
// module to outputPath. Returns Ok, CapacityExceeded (the encoder refused the
// data; nothing written, settings unchanged) or SaveFailed (no file created,
// an existing file unchanged). After a successful encoding `version` holds the
// version used. The input buffer stays the caller's. On SaveFailed `cause`
// (if given) names the failing call's path and reason.
GenerateStatus WriteSymbolBitmap(GenerateSettings& settings);
GenerateStatus WriteSymbolBitmap(GenerateSettings& settings, FileOps& fileOps,
                                 FailureCause* cause = nullptr);

// What else the command-line tool asks of the image.
struct ImageRequest {
    ImageType type = ImageType::Bmp;
    std::int32_t margin = 4;  // modules of quiet zone, 0 to 40
    std::int32_t dpi = 0;     // the resolution to store, 1 to 10,000; 0: none asked for
    // Write to this open descriptor (1: the standard output) instead of
    // outputPath; -1: to outputPath.
    int descriptor = -1;
};

// As WriteSymbolBitmap, in the type and layout of `request`. A BMP at margin
// 4 without a resolution has exactly the bytes WriteSymbolBitmap writes. On
// SaveFailed errno tells why. What reached a descriptor before a failure
// stays there; a file appears whole or not at all.
GenerateStatus WriteSymbolImage(GenerateSettings& settings, const ImageRequest& request,
                                FileOps& fileOps, FailureCause* cause = nullptr);

class SymbolEncoder;

// Writes the finished symbol of `encoder` as `type` in `layout` to the file `path`, whole or not
// at all (an atomic write through `fileOps`). False, with errno set and `cause` (if given) naming
// the failing call, when it was not written.
bool WriteEncodedSymbol(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                        const char* path, FileOps& fileOps, FailureCause* cause = nullptr);
