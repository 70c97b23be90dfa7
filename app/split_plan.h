// Cutting a message that one symbol cannot hold into a structured-append set: the fewest
// symbols (2 to 16) that hold it, all of one version, the shares as even as they can be.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

struct SymbolShare {
    std::size_t offset;  // first byte of the message in this symbol
    std::size_t length;  // bytes in this symbol, at least 1
};

struct SplitPlan {
    std::int32_t status;   // GenerateStatus: Ok, or CapacityExceeded when 16 symbols are too few
    std::int32_t total;    // 1: one ordinary symbol, as without splitting; else 2 to 16
    std::int32_t version;  // the version of every symbol of a set; 0 for an ordinary symbol
    std::size_t length;    // the message's bytes

    // The bytes of symbol `position` (0 to total - 1) of a set: the first length % total shares
    // are one byte longer than the others.
    SymbolShare Share(std::int32_t position) const;
};

// Plans the symbols for `length` bytes (at least 1) at `level` (0 to 3) with the smallest
// version `minVersion` (0 or 1 to 40) asks for. A message that one ordinary symbol holds keeps
// that symbol (total 1, the encoder's own version search).
SplitPlan PlanSplit(std::uint64_t length, std::int32_t level, std::int32_t minVersion);

// The most bytes a set of 16 version-40 symbols holds at `level`: 47,216 at L, 20,336 at H.
std::uint32_t LargestSetInput(std::int32_t level);

// The set's parity: the XOR of every byte of the whole message.
std::int32_t MessageParity(const std::uint8_t* data, std::size_t length);

// What packing would do with a message too large for a set: unknown when it was not tried.
enum class PackingOutlook { Packed, Unknown, WouldFit, WouldNotFit };

// The second line of "the data does not fit" for a set: the input's size, what 16 symbols hold
// at `level` and at L, and whether packing is or would be a way out; `packedSize` is the
// archive's size for WouldFit and WouldNotFit.
std::string SplitCapacityHint(std::uint64_t inputSize, std::int32_t level, PackingOutlook packing,
                              std::uint64_t packedSize);
