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
