// Filling the gaps of a structured-append set from its recovery symbols: the data members that
// are missing are rebuilt from the others and as many recovery symbols of the same set.
#pragma once

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

#include "recovery_symbol.h"

// A recovery symbol read from an image.
struct FoundRecovery {
    std::string image;  // the image's name as the messages show it
    RecoveryHeader header;
    std::vector<std::uint8_t> share;
};

// A data member held, by its position.
struct HeldMember {
    std::string image;
    std::span<const std::uint8_t> bytes;
};

struct MemberRebuild {
    bool rebuilt = false;
    std::map<std::int32_t, std::vector<std::uint8_t>> members;  // position: the rebuilt bytes
    std::vector<std::string> problems;  // why the members could not be rebuilt, "IMAGE: cause"
    std::vector<std::string> notes;     // recovery symbols left aside although others did it
};

// Reads the recovery symbol in `bytes` found in `image`; a damaged one or one of a newer
// format gives false and the line that says so.
bool ReadFoundRecovery(const std::string& image, std::span<const std::uint8_t> bytes,
                       FoundRecovery& found, std::string& problem);

// Rebuilds the members at `missing` (positions 0 to total - 1) of the set of `total` data
// members with `parity` from `held` and the recovery symbols in `found` that belong to it: the
// same total and parity, and among those the message length and CRC most of them give. A
// recovery symbol of another set, a held member whose length the recovery symbols do not
// expect, or too few recovery symbols are problems named by their images. The joined message
// is held to the CRC-32 the recovery symbols carry, so a group of another message that shares
// the size and the parity is left aside for the next.
MemberRebuild RebuildMembers(std::int32_t total, std::int32_t parity,
                             const std::map<std::int32_t, HeldMember>& held,
                             std::span<const FoundRecovery> found,
                             std::span<const std::int32_t> missing);
