// Finding the QR Code symbols in a grey image with zxing-cpp, and their bytes
// exactly as encoded (never a text conversion of them).
#pragma once

#include <chrono>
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
    // The symbol's version (1-40) and error-correction level ('L', 'M', 'Q',
    // 'H'); 0 where the reader does not say.
    int version = 0;
    char level = 0;
};

struct SearchOptions {
    // Passes that would end after this are not started.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    // Every pass, and the union of what they find, instead of stopping at the
    // first pass that finds something: for an image whose set is incomplete.
    bool everyPass = false;
    // The passes allowed, bit i for SearchPassNames()[i] (for measuring what each adds).
    std::uint32_t passes = ~0u;
};

struct SearchOutcome {
    std::vector<FoundSymbol> symbols;
    // Symbols located (finder patterns, format) whose data no pass could read.
    int unread = 0;
    // The deadline came before every pass that could still find something ran.
    bool stopped = false;
};

// Tries, in an order that costs nothing more when an early pass succeeds, the
// cheaper first: the exact grid of a clean two-level image (the tool's own
// output, at any module size); full detection with rotation and harder search
// (photos, scans, several symbols); a copy at half size (blur, noise, large
// modules); the inverted image (light modules on a dark ground); bicubic
// enlargements by 3/2 and 2 (and 3 for a small picture), where the original's
// module size defeats the detector; the global-histogram binarizer on the
// doubled copy (uneven tone, pictures in the modules, print-like tone curves). Without `everyPass`
// it stops at the first pass that reads a symbol, unless that pass also located symbols it could
// not read and what it read belongs to a set: then it goes on and takes the union.
SearchOutcome FindSymbols(const GreyImage& image, const SearchOptions& options);

// The passes of FindSymbols in their order, by name: "exact grid" first.
std::vector<std::string> SearchPassNames();

// Only the exact grid of a two-level image: quick and bounded by the image's
// size, for running before anything costlier. Empty when it finds nothing. It
// reads the whole image as one symbol: a smaller symbol drawn inside shows only
// to detection (see SymbolsSeen).
std::vector<FoundSymbol> FindOnExactGrid(const GreyImage& image);
