// Finding the QR Code symbols in a grey image with zxing-cpp, and their bytes
// exactly as encoded (never a text conversion of them).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "bmp_reader.h"

struct FoundSymbol {
    std::vector<std::uint8_t> bytes;
    // Structured append: the symbol's place in its set (0-based) and the set's
    // size and parity id; -1, -1 and empty for a symbol that is no part of one.
    int sequenceIndex = -1;
    int sequenceSize = -1;
    std::string sequenceId;
};

// Every symbol found, in the reader's order; empty when there is none. Tries,
// until one of them finds something: the exact grid of a clean upright image
// (the tool's own output, at any module size), then full detection with
// rotation and harder search (photos, scans, several symbols), then the same
// on copies scaled by 3/2, 2 and 1/2, which the detector reads where the
// original's module size defeats it.
std::vector<FoundSymbol> FindSymbols(const GreyImage& image);
