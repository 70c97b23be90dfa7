// The encode entry: version search, terminator and pad codewords, then the later stages.
#include <cassert>
#include <cstring>

#include "structured_append.h"
#include "symbol_encoder.h"

namespace {

constexpr int firstVersionOfGroup[3] = {1, 10, 27};
constexpr int lastVersionOfGroup[3] = {9, 26, 40};

// Pad codewords alternate, starting with 0xEC.
constexpr std::uint8_t padCodewords[2] = {0xEC, 0x11};

}  // namespace

int SymbolEncoder::Encode(int level, int requestedVersion, int autoExtend, int maskPattern,
                          const std::uint8_t* data, int length) {
    this->level = level;
    this->maskPattern = maskPattern;

    // The tables have rows for these values only; anything else is refused, not looked up.
    if (level < ErrorCorrectionLevel::L || level > ErrorCorrectionLevel::H ||
        requestedVersion < 0 || requestedVersion > 40 || maskPattern < -1 || maskPattern > 7 ||
        data == nullptr) {
        return 0;
    }

    if (length <= 0) {
        const std::size_t terminated = std::strlen(reinterpret_cast<const char*>(data));
        // Capped so that it stays an int: every length above the largest capacity fails alike.
        length = terminated > 100000 ? 100000 : static_cast<int>(terminated);
    }
    if (length == 0) {
        return 0;
    }
    return EncodeStream(requestedVersion, autoExtend, data, length, StructuredAppend::noHeader);
}

int SymbolEncoder::EncodeStructuredAppend(int level, int requestedVersion, int autoExtend,
                                          int maskPattern, const std::uint8_t* data, int length,
                                          int position, int total, int parity) {
    this->level = level;
    this->maskPattern = maskPattern;
    if (level < ErrorCorrectionLevel::L || level > ErrorCorrectionLevel::H ||
        requestedVersion < 0 || requestedVersion > 40 || maskPattern < -1 || maskPattern > 7 ||
        data == nullptr || length < 1 || total < 1 || total > StructuredAppend::largestSet ||
        position < 0 || position >= total || parity < 0 || parity > 255) {
        return 0;
    }
    return EncodeStream(requestedVersion, autoExtend, data, length,
                        StructuredAppend::HeaderFields(position, total, parity));
}

int SymbolEncoder::EncodeStream(int requestedVersion, int autoExtend, const std::uint8_t* data,
                                int length, int appendHeader) {
    const int found = FindVersionAfterHeader(requestedVersion, data, length, appendHeader);
    if (found == 0) {
        return 0;
    }
    if (requestedVersion == 0) {
        version = found;
    } else if (found <= requestedVersion) {
        version = requestedVersion;
    } else if (autoExtend != 0) {
        version = found;
    } else {
        return 0;
    }
    // The count indicator already written has the length of the chosen version's group.
    assert(GroupOfVersion(version) == GroupOfVersion(found));

    // Terminator: up to four zero bits, fewer only when the capacity ends sooner. The zero bits
    // are already in place in the cleared buffer; writing them only advances bitCount.
    const int capacity = versionTable[version].dataCapacity[level];
    const int room = 8 * capacity - bitCount;
    assert(room >= 0);
    const int terminatorBits = room < 4 ? room : 4;
    if (terminatorBits > 0) {
        bitCount = AppendBits(bitCount, 0, terminatorBits);
    }

    // Pad codewords up to the capacity; bitCount is not advanced over them.
    for (int i = (bitCount + 7) / 8, pad = 0; i < capacity; ++i, pad ^= 1) {
        dataCodewords[i] = padCodewords[pad];
    }

    AddErrorCorrection();
    symbolSize = 4 * version + 17;
    BuildMatrix();
    return 1;
}

int SymbolEncoder::FindVersion(int requestedVersion, const std::uint8_t* data, int length) {
    return FindVersionAfterHeader(requestedVersion, data, length, StructuredAppend::noHeader);
}

int SymbolEncoder::FindVersionAfterHeader(int requestedVersion, const std::uint8_t* data,
                                          int length, int appendHeader) {
    const int headerBits =
        appendHeader == StructuredAppend::noHeader ? 0 : StructuredAppend::headerBits;
    for (int group = GroupOfVersion(requestedVersion); group <= VersionGroup::Large; ++group) {
        // The stream's length follows from the input's: a group whose largest version cannot
        // hold it is passed over without writing a stream that would be thrown away.
        const long long streamBits = headerBits + 4 + byteCountBits[group] + 8LL * length;
        const int largest = versionTable[lastVersionOfGroup[group]].dataCapacity[level];
        if (streamBits > 8LL * largest) {
            continue;
        }
        if (EncodeSegmentsAfterHeader(data, length, group, appendHeader) == 0) {
            continue;
        }
        // The terminator does not count: it may be cut short at the end of the capacity.
        const int needed = (bitCount + 7) / 8;
        for (int v = firstVersionOfGroup[group]; v <= lastVersionOfGroup[group]; ++v) {
            if (versionTable[v].dataCapacity[level] >= needed) {
                return v;
            }
        }
    }
    return 0;
}
