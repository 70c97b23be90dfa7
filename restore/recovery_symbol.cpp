/*
 * Writes and reads the byte layout of recovery symbols, and loads the libraries they depend on.
 * RecoverySymbolBytes lays out the header, the share and a closing CRC-32; ReadRecoverySymbol
 * takes the same layout apart, testing magic, version, length, checksum and field ranges in that
 * order. Crc32 needs zlib, so RecoverySymbolBytes relies on the caller having loaded it, while
 * ReadRecoverySymbol loads it itself.
 */
#include "recovery_symbol.h"

#include <zlib.h>

#include <algorithm>

#include "deferred_library.h"
#include "erasure_code.h"

namespace {

// Appends the lowest `bytes` bytes of the value, most significant first: 300 in two bytes is 1,
// 44. Higher bits are dropped.
void PutBigEndian(std::vector<std::uint8_t>& out, std::uint32_t value, int bytes) {
    for (int shift = 8 * (bytes - 1); shift >= 0; shift -= 8) {
        out.push_back(static_cast<std::uint8_t>(value >> shift));
    }
}

std::uint32_t GetBigEndian(const std::uint8_t* at, int bytes) {
    std::uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        value = value << 8 | at[i];
    }
    return value;
}

}  // namespace

bool LoadRecoveryLibraries(FailureCause& cause) {
    // Stops at the first library that fails, so `cause` belongs to that one.
    return DeferredZlib().Load(cause) && DeferredIsal().Load(cause);
}

std::uint32_t Crc32(std::span<const std::uint8_t> bytes) {
    uLong crc = crc32(0L, Z_NULL, 0);
    // zlib takes at most a uInt per call.
    constexpr std::size_t piece = 1u << 30;
    // Feeding the running value back in gives the same CRC as a single pass: 2.5 GiB takes three
    // calls, of 1, 1 and 0.5 GiB. An empty span gives zlib's initial value.
    for (std::size_t at = 0; at < bytes.size(); at += piece) {
        const std::size_t length = std::min(piece, bytes.size() - at);
        crc = crc32(crc, bytes.data() + at, static_cast<uInt>(length));
    }
    return static_cast<std::uint32_t>(crc);
}

std::vector<std::uint8_t> RecoverySymbolBytes(const RecoveryHeader& header,
                                              std::span<const std::uint8_t> share) {
    std::vector<std::uint8_t> out(std::begin(recoveryMagic), std::end(recoveryMagic));
    out.reserve(recoveryOverheadBytes + share.size());
    out.push_back(recoveryFormatVersion);
    out.push_back(static_cast<std::uint8_t>(header.dataCount));
    out.push_back(static_cast<std::uint8_t>(header.recoveryCount));
    out.push_back(static_cast<std::uint8_t>(header.row));
    out.push_back(static_cast<std::uint8_t>(header.parity));
    PutBigEndian(out, header.messageLength, 4);
    PutBigEndian(out, header.messageCrc, 4);
    PutBigEndian(out, static_cast<std::uint32_t>(share.size()), 2);
    out.insert(out.end(), share.begin(), share.end());
    // The checksum is computed over everything so far before its own four bytes are appended, so
    // this must stay the last step.
    PutBigEndian(out, Crc32(out), 4);
    return out;
}

bool StartsLikeRecoverySymbol(std::span<const std::uint8_t> bytes) {
    return bytes.size() >= sizeof recoveryMagic &&
           std::equal(std::begin(recoveryMagic), std::end(recoveryMagic), bytes.begin());
}

RecoveryRead ReadRecoverySymbol(std::span<const std::uint8_t> bytes, RecoveryHeader& header,
                                std::span<const std::uint8_t>& share) {
    if (!StartsLikeRecoverySymbol(bytes)) {
        return RecoveryRead::NotRecovery;
    }
    // Tested before length and checksum, whose places are known only for version 1; otherwise a
    // newer symbol would be called damaged.
    if (bytes.size() > sizeof recoveryMagic && bytes[4] > recoveryFormatVersion) {
        return RecoveryRead::NewerFormat;  // whose layout past the version may differ
    }
    // A share has at least one byte, so 24 is the smallest size. This also keeps the reads at
    // offsets 5 to 18 in range.
    if (bytes.size() < recoveryOverheadBytes + 1 || bytes[4] != recoveryFormatVersion) {
        return RecoveryRead::Damaged;
    }
    const std::uint8_t* at = bytes.data();
    const std::size_t shareLength = GetBigEndian(at + 17, 2);
    // The length must match exactly: a share of 100 bytes needs a symbol of 123.
    if (bytes.size() != recoveryOverheadBytes + shareLength) {
        return RecoveryRead::Damaged;
    }
    const std::size_t checked = recoveryHeaderBytes + shareLength;
    if (FailureCause unused; !DeferredZlib().Load(unused)) {
        return RecoveryRead::Unchecked;
    }
    if (GetBigEndian(at + checked, 4) != Crc32(bytes.first(checked))) {
        return RecoveryRead::Damaged;
    }
    // The header is filled before its ranges are checked, so after Damaged it may hold rejected
    // values; use it only after Read.
    header.dataCount = at[5];
    header.recoveryCount = at[6];
    header.row = at[7];
    header.parity = at[8];
    header.messageLength = GetBigEndian(at + 9, 4);
    header.messageCrc = GetBigEndian(at + 13, 4);
    header.shareLength = static_cast<std::uint32_t>(shareLength);
    const std::uint64_t dataCount = static_cast<std::uint64_t>(header.dataCount);
    // The share is the longest data member: the message's length over N, rounded up.
    const bool sound =
        header.dataCount >= 1 && header.dataCount <= erasure_code::largestDataCount &&
        header.recoveryCount >= 1 && header.recoveryCount <= erasure_code::largestRecoveryCount &&
        header.row < header.recoveryCount && shareLength >= 1 &&
        header.messageLength >= dataCount &&
        (header.messageLength + dataCount - 1) / dataCount == shareLength;
    if (!sound) {
        return RecoveryRead::Damaged;
    }
    // A view, not a copy: `bytes` must outlive it.
    share = bytes.subspan(recoveryHeaderBytes, shareLength);
    return RecoveryRead::Read;
}
