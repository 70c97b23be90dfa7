// The image output of the generate command: encodes the loaded input of the
// settings record and hands the finished symbol to the image writers, as a
// monochrome BMP file or as another image type.
#pragma once

#include "generate_settings.h"
#include "symbol_image.h"

class FileOps;
struct FailureCause;

// Encodes inputData/inputLength of `settings` (without an argument: the
// process's record) with its level, version, autoExtend and maskPattern, and
// writes the symbol at moduleSize pixels per module to outputPath. Returns Ok,
// CapacityExceeded (the encoder refused the data; nothing written, settings
// unchanged) or SaveFailed (no file created, an existing file unchanged).
// After a successful encoding `version` holds the version used. The input
// buffer stays the caller's. On SaveFailed `cause` (if given) names the
// failing call's path and reason.
GenerateStatus WriteSymbolBitmap(GenerateSettings& settings = generateSettings);
GenerateStatus WriteSymbolBitmap(GenerateSettings& settings, FileOps& fileOps,
                                 FailureCause* cause = nullptr);

// As WriteSymbolBitmap, in the type and layout of `request`. A BMP at margin
// 4 without a resolution has exactly the bytes WriteSymbolBitmap writes. What
// reached a descriptor before a failure stays there; a file appears whole or
// not at all.
GenerateStatus WriteSymbolImage(GenerateSettings& settings, const ImageRequest& request,
                                FileOps& fileOps, FailureCause* cause = nullptr);
