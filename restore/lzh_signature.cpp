#include "lzh_signature.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <string_view>
#include <vector>

#include "crc16.h"

namespace {

// Offsets shared by every header level.
constexpr std::size_t methodAt = 2;
constexpr std::size_t attributeAt = 19;
constexpr std::size_t levelAt = 20;
constexpr std::size_t nameLengthAt = 21;
constexpr std::size_t level2FirstExtensionSizeAt = 24;
constexpr std::uint8_t headerCrcExtension = 0x00;
// Levels 1 and 2 reserve the attribute byte; libarchive refuses any other value.
constexpr std::uint8_t reservedAttribute = 0x20;

constexpr std::array<std::string_view, 4> extractableMethods{"-lh0-", "-lh5-", "-lh6-", "-lh7-"};

std::uint32_t Le16(std::span<const std::uint8_t> b, std::size_t at) {
    return static_cast<std::uint32_t>(b[at] | (b[at + 1] << 8));
}

bool HasExtractableMethod(std::span<const std::uint8_t> b) {
    const std::string_view method(reinterpret_cast<const char*>(b.data()) + methodAt, 5);
    return std::find(extractableMethods.begin(), extractableMethods.end(), method) !=
           extractableMethods.end();
}

// Levels 0 and 1: byte 0 counts the header bytes after the first two, byte 1
// is their sum modulo 256.
bool SoundLevel0Or1Header(std::span<const std::uint8_t> b, int level) {
    const std::size_t counted = b[0];
    if (b.size() < counted + 2) {
        return false;
    }
    // The fixed fields around the name: 22 bytes before it, the data CRC after
    // it at level 0, and also the OS ID and the first extension size at level 1.
    const std::size_t fixed = level == 0 ? 22 : 25;
    if (counted < fixed + b[nameLengthAt]) {
        return false;
    }
    if (level == 1 && b[attributeAt] != reservedAttribute) {
        return false;
    }
    unsigned sum = 0;
    for (std::size_t i = 2; i < counted + 2; ++i) {
        sum += b[i];
    }
    return (sum & 0xFF) == b[1];
}

// Level 2: bytes 0-1 hold the whole header's size; a chain of extensions
// starts at byte 26, one of which (type 0x00) holds the CRC of the header
// computed with that CRC taken as zero.
bool SoundLevel2Header(std::span<const std::uint8_t> b) {
    const std::size_t total = Le16(b, 0);
    if (total < 26 || b.size() < total || b[attributeAt] != reservedAttribute) {
        return false;
    }
    std::size_t at = 26;
    std::size_t size = Le16(b, level2FirstExtensionSizeAt);
    while (size != 0) {
        // An extension is its type, its payload and the next one's size.
        if (size < 3 || at + size > total) {
            return false;
        }
        if (b[at] == headerCrcExtension && size >= 5) {
            const std::uint32_t stored = Le16(b, at + 1);
            std::vector<std::uint8_t> header(b.begin(), b.begin() + total);
            header[at + 1] = header[at + 2] = 0;
            return ComputeCrc16(header.data(), header.size()) == stored;
        }
        at += size;
        size = Le16(b, at - 2);
    }
    return false;  // no header CRC: extractors refuse such a header
}

}  // namespace

bool StartsWithLzhHeader(std::span<const std::uint8_t> bytes) {
    // The shortest header of any level is longer than this.
    if (bytes.size() < 24 || !HasExtractableMethod(bytes)) {
        return false;
    }
    switch (bytes[levelAt]) {
        case 0:
            return SoundLevel0Or1Header(bytes, 0);
        case 1:
            return SoundLevel0Or1Header(bytes, 1);
        case 2:
            return SoundLevel2Header(bytes);
        default:
            return false;
    }
}
