// Small helpers shared by the encoder tests.
#pragma once

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "symbol_encoder.h"

// A record as its user gets it from the heap, but filled with junk, so that a stage reading
// something it did not clear or set first shows up as a wrong result.
inline std::unique_ptr<SymbolEncoder> NewDirtyEncoder() {
    auto encoder = std::make_unique<SymbolEncoder>();
    std::memset(static_cast<void*>(encoder.get()), 0xA5, sizeof(SymbolEncoder));
    return encoder;
}

// Reproducible binary data that always holds the bytes 00 and FF (and a NUL in the middle,
// where a string-minded encoder would stop).
inline std::vector<std::uint8_t> SeededBytes(int length, std::uint32_t seed) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> byte(0, 255);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(length));
    for (auto& b : data) {
        b = static_cast<std::uint8_t>(byte(random));
    }
    if (length >= 3) {
        data[0] = 0x00;
        data[static_cast<std::size_t>(length / 2)] = 0x00;
        data[static_cast<std::size_t>(length - 1)] = 0xFF;
    }
    return data;
}

// The most bytes one byte segment can carry in `version` at `level`, so that the data fills
// the version exactly: the mode and count fields take 12 bits below version 10, 20 from there.
inline int BytesThatFill(int version, int level) {
    const int capacityBits = 8 * versionTable[version].dataCapacity[level];
    const int headerBits = version < 10 ? 12 : 20;
    return (capacityBits - headerBits) / 8;
}

inline bool Dark(const SymbolEncoder& e, int x, int y) {
    return e.modules[x][y] != 0;
}

// A symbol of `version` at `level` with seeded codewords, as PlaceCodewords leaves it (function
// modules and unmasked data bits), ready to be masked and scored.
inline std::unique_ptr<SymbolEncoder> PlacedSymbol(int version, int level, std::uint32_t seed) {
    auto e = NewDirtyEncoder();
    e->version = version;
    e->level = level;
    e->symbolSize = 4 * version + 17;
    e->totalCodewords = versionTable[version].totalCodewords;
    const auto bytes = SeededBytes(e->totalCodewords, seed);
    std::memcpy(e->codewords, bytes.data(), bytes.size());
    std::memset(e->modules, 0, sizeof e->modules);
    e->PlaceFunctionPatterns();
    e->PlaceCodewords();
    return e;
}

// The tests' view of the encoder's own route through the mask choice.
class SymbolEncoderProbe {
  public:
    // The scores of the eight masks as the automatic choice computes them; modules unchanged.
    static void ScoreAllMasks(SymbolEncoder& e, int scores[8]) { e.ScoreAllMasks(scores); }
};
