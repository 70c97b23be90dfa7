// A finished symbol (the encoder's matrix) drawn as an image of any type and
// written to a file or onto an open stream. Encoding is the caller's: this
// layer only draws.
#pragma once

#include <cstdint>

#include "image_type.h"

class FileOps;
class SymbolEncoder;
struct FailureCause;

// What the command-line tool asks of the image beyond the module size.
struct ImageRequest {
    ImageType type = ImageType::Bmp;
    std::int32_t margin = 4;  // modules of quiet zone, 0 to 40
    std::int32_t dpi = 0;     // the resolution to store, 1 to 10,000; 0: none asked for
    // Write to this open descriptor (1: the standard output) instead of
    // the file; -1: to the file.
    int descriptor = -1;
};

// Writes the finished symbol of `encoder` as `type` in `layout` to the file `path`, whole or not
// at all (an atomic write through `fileOps`). False, with `cause` (if given) naming the failing
// call, when it was not written.
bool WriteEncodedSymbol(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                        const char* path, FileOps& fileOps, FailureCause* cause = nullptr);

// The same onto the open `descriptor` (1: the standard output, named so in `cause`). What
// reached the descriptor before a failure stays there.
bool StreamEncodedSymbol(const SymbolEncoder& encoder, ImageType type, const ImageLayout& layout,
                         int descriptor, FileOps& fileOps, FailureCause* cause = nullptr);
