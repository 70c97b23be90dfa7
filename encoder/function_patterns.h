// The fixed shapes drawn among the function patterns.
#pragma once

#include <cstdint>

// Row r of the 7 x 7 finder pattern; bit (6 - k) is column k, 1 = dark.
inline constexpr std::uint8_t finderPattern[7] = {0x7F, 0x41, 0x5D, 0x5D, 0x5D, 0x41, 0x7F};

// Row r of the 5 x 5 alignment pattern; bit (4 - k) is column k, 1 = dark.
inline constexpr std::uint8_t alignmentPattern[5] = {0x1F, 0x11, 0x15, 0x11, 0x1F};
