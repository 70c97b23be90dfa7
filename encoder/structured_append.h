// The structured-append header that joins up to sixteen symbols into one message.
// Source: ISO/IEC 18004:2015, 8.3 (structured append) and Table 2 (mode indicator 0011).
#pragma once

#include <cstdint>

namespace StructuredAppend {

inline constexpr std::int32_t modeIndicator = 0x3;         // 0011
inline constexpr std::int32_t headerBits = 4 + 4 + 4 + 8;  // mode, position, total - 1, parity
inline constexpr std::int32_t largestSet = 16;
inline constexpr std::int32_t noHeader = -1;  // an ordinary symbol: the byte segment comes first

// The 16 bits that follow the mode indicator: position (0 to 15), total - 1 and parity.
constexpr std::int32_t HeaderFields(std::int32_t position, std::int32_t total,
                                    std::int32_t parity) {
    return (position << 12) | ((total - 1) << 8) | parity;
}

}  // namespace StructuredAppend

// The most message bytes one symbol of a set holds at `version` (1 to 40) and `level` (0 to 3):
// the data capacity less the header, the byte segment's mode and its count indicator.
std::int32_t StructuredAppendCapacity(std::int32_t version, std::int32_t level);

// The same for an ordinary symbol, with the byte segment's mode and count only.
std::int32_t SingleSymbolCapacity(std::int32_t version, std::int32_t level);
