// A recovery symbol's bytes: an ordinary byte symbol (no structured-append header, so that
// readers joining the set's data members never take it for one of them) that starts with a
// small header naming the set it belongs to and ends with a CRC-32 of everything before it.
//
//   offset  size  field (integers big-endian)
//        0     4  magic "VREC"
//        4     1  format version, 1
//        5     1  the set's data members N, 1 to 16
//        6     1  the recovery symbols K made with it, 1 to 16
//        7     1  this symbol's row, 0 to K - 1
//        8     1  the set's parity (the XOR of every byte of the message)
//        9     4  the message's length in bytes
//       13     4  the message's CRC-32
//       17     2  the share length S: the longest data member's bytes
//       19     S  the recovery share
//   19 + S     4  CRC-32 of bytes 0 to 18 + S
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "failure_cause.h"

inline constexpr std::uint8_t recoveryMagic[4] = {'V', 'R', 'E', 'C'};
inline constexpr std::uint8_t recoveryFormatVersion = 1;
inline constexpr std::size_t recoveryHeaderBytes = 19;
inline constexpr std::size_t recoveryOverheadBytes = recoveryHeaderBytes + 4;

struct RecoveryHeader {
    std::int32_t dataCount = 0;      // N
    std::int32_t recoveryCount = 0;  // K
    std::int32_t row = 0;            // 0 to K - 1
    std::int32_t parity = 0;         // 0 to 255
    std::uint32_t messageLength = 0;
    std::uint32_t messageCrc = 0;
    std::uint32_t shareLength = 0;  // 1 to 65,535
};

// Loads the libraries of the recovery code (zlib's CRC-32, ISA-L's erasure code), which
// vantrel-cli maps only when a set has recovery symbols; false with the loader's reason in
// `cause` when one cannot be loaded. Every caller of the functions below and of erasure_code's
// loads them first (once is enough).
bool LoadRecoveryLibraries(FailureCause& cause);

// The CRC-32 of `bytes` (the one of zlib, PNG and ZIP).
std::uint32_t Crc32(std::span<const std::uint8_t> bytes);

// The symbol's bytes for `header` and its share (shareLength bytes).
std::vector<std::uint8_t> RecoverySymbolBytes(const RecoveryHeader& header,
                                              std::span<const std::uint8_t> share);

enum class RecoveryRead {
    NotRecovery,  // no magic: some other symbol
    Damaged,      // the magic, but a wrong length, checksum or field
    NewerFormat,  // a format version this program does not know
    Unchecked,    // the magic, but the libraries that check it cannot be loaded
    Read,
};

// Whether `bytes` start like a recovery symbol (the magic), before anything is checked.
bool StartsLikeRecoverySymbol(std::span<const std::uint8_t> bytes);

// Reads a recovery symbol's header and share (a view into `bytes`).
RecoveryRead ReadRecoverySymbol(std::span<const std::uint8_t> bytes, RecoveryHeader& header,
                                std::span<const std::uint8_t>& share);
