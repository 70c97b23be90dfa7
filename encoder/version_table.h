// Per-version figures of QR Code model 2 that every encoder stage reads.
#pragma once

#include <cstdint>

// Index order of every per-level table.
namespace ErrorCorrectionLevel {
enum : std::int32_t { L = 0, M = 1, Q = 2, H = 3 };
}

// The letters of the levels 0 to 3, as they are shown and given.
inline constexpr char levelLetters[] = "LMQH";

// Versions 1-9, 10-26 and 27-40: the unit of the version search, and what
// decides the length of the character count indicator.
namespace VersionGroup {
enum : std::int32_t { Small = 0, Medium = 1, Large = 2 };
}

// The group of a version, 1 to 40 (0, "the smallest that fits", counts as the first group).
constexpr std::int32_t GroupOfVersion(std::int32_t version) {
    if (version >= 27) {
        return VersionGroup::Large;
    }
    if (version >= 10) {
        return VersionGroup::Medium;
    }
    return VersionGroup::Small;
}

// Bits of the byte-mode character count indicator, by VersionGroup.
inline constexpr std::int32_t byteCountBits[3] = {8, 16, 16};

// Error correction codewords per block, every count the version table uses and no other, in
// ascending order (version_table.cpp checks it against the table). The generator polynomials and
// the division's product tables are built for these.
inline constexpr std::int32_t eccCodewordCounts[13] = {7,  10, 13, 15, 16, 17, 18,
                                                       20, 22, 24, 26, 28, 30};

struct RsBlockGroup {
    std::int32_t blockCount;          // 0 when the group is empty
    std::int32_t blockCodewords;      // data + error correction, per block
    std::int32_t blockDataCodewords;  // data codewords per block
};

struct VersionInfo {
    std::int32_t versionNumber;          // 1 to 40
    std::int32_t totalCodewords;         // 26 (version 1) to 3706 (version 40)
    std::int32_t dataCapacity[4];        // data codewords by ErrorCorrectionLevel
    std::int32_t alignmentCount;         // alignment centre coordinates other than 6
    std::int32_t alignmentPositions[6];  // those coordinates, ascending; 0 beyond the count
    RsBlockGroup firstBlockGroup[4];     // by level: blocks of the shorter length
    RsBlockGroup secondBlockGroup[4];    // by level: blocks one codeword longer, or all 0
};

// Rows 1 to 40 indexed by version number; row 0 is all zero and never read.
extern const VersionInfo versionTable[41];
