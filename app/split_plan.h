// Cutting a message that one symbol cannot hold into a structured-append set: the fewest
// symbols (2 to 16) that hold it, all of one version, the shares as even as they can be; with
// recovery symbols, also a message that one symbol holds (a set of one data member).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "generate_settings.h"
#include "set_shares.h"

// What a set may use: its largest version, and the recovery symbols it adds.
struct SetLimits {
    std::int32_t maxVersion = 40;  // 1 to 40
    std::int32_t recovery = 0;     // 0 to 16
};

// A printed set's recovery symbols unless asked otherwise: two, the symbols side by side in
// one row of a sheet, which is what a fold across the page or a stain the size of a coin
// takes; a set then restores with any two of its symbols lost.
inline constexpr std::int32_t sheetRecovery = 2;

// A printed set's largest version unless asked otherwise: the densest that 300 dpi scans of
// the sheet read back every time in the measurements (README, "Density").
inline constexpr std::int32_t sheetMaxVersion = 40;

struct SplitPlan {
    GenerateStatus status;  // Ok, or CapacityExceeded when 16 symbols are too few
    std::int32_t total;     // data members 1 to 16; 1 without recovery: an ordinary symbol
    std::int32_t version;   // the version of every symbol of a set; 0 for an ordinary symbol
    std::size_t length;     // the message's bytes
    std::int32_t recovery;  // recovery symbols after the data members, 0 to 16

    // One ordinary symbol, byte for byte a run without splitting.
    bool Ordinary() const { return total == 1 && recovery == 0; }

    // The bytes of symbol `position` (0 to total - 1) of a set: the first length % total shares
    // are one byte longer than the others.
    SymbolShare Share(std::int32_t position) const { return ShareOf(length, total, position); }
};

// The most message bytes one data member of a set holds at `version` and `level`: its
// structured-append capacity, and with recovery symbols no more than a recovery symbol of the
// same version holds beside its header and checksum.
std::int32_t MemberCapacity(std::int32_t version, std::int32_t level, std::int32_t recovery);

// Plans the symbols for `length` bytes (at least 1) at `level` (0 to 3) with the smallest
// version `minVersion` (0 or 1 to limits.maxVersion) asks for. A message that one ordinary
// symbol of at most maxVersion holds keeps that symbol (total 1, the encoder's own version
// search) unless recovery symbols are asked for.
SplitPlan PlanSplit(std::uint64_t length, std::int32_t level, std::int32_t minVersion,
                    SetLimits limits = {});

// The most bytes a set of 16 symbols of limits.maxVersion holds at `level`: 47,216 at L and
// 20,336 at H for version 40 without recovery symbols.
std::uint32_t LargestSetInput(std::int32_t level, SetLimits limits = {});

// The set's parity: the XOR of every byte of the whole message.
std::int32_t MessageParity(const std::uint8_t* data, std::size_t length);

// What packing would do with a message too large for a set: unknown when it was not tried.
enum class PackingOutlook { Packed, Unknown, WouldFit, WouldNotFit };

// The second line of "the data does not fit" for a set: the input's size, what 16 symbols hold
// at `level` and at L (within `limits`, and without them when they are what stands in the
// way), and whether packing is or would be a way out; `packedSize` is the archive's size for
// WouldFit and WouldNotFit. Without `packingPossible` (no archiver to pack with) it says
// nothing of packing, as the hint of one symbol does.
std::string SplitCapacityHint(std::uint64_t inputSize, std::int32_t level, PackingOutlook packing,
                              std::uint64_t packedSize, SetLimits limits = {},
                              bool packingPossible = true);
