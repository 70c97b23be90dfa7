// What the encoder must do with n bytes, worked out from the data capacities
// of QR Code model 2 alone (ISO/IEC 18004:2015, Table 7, data codewords per
// version and level) and never from the encoder's own tables.
#pragma once

#include <cstdint>

namespace oracle {

// Data codewords by version 1 to 40 (row 0 unused) and level L, M, Q, H.
inline constexpr std::int32_t dataCodewords[41][4] = {
    {0, 0, 0, 0},
    {19, 16, 13, 9},
    {34, 28, 22, 16},
    {55, 44, 34, 26},
    {80, 64, 48, 36},
    {108, 86, 62, 46},
    {136, 108, 76, 60},
    {156, 124, 88, 66},
    {194, 154, 110, 86},
    {232, 182, 132, 100},
    {274, 216, 154, 122},
    {324, 254, 180, 140},
    {370, 290, 206, 158},
    {428, 334, 244, 180},
    {461, 365, 261, 197},
    {523, 415, 295, 223},
    {589, 453, 325, 253},
    {647, 507, 367, 283},
    {721, 563, 397, 313},
    {795, 627, 445, 341},
    {861, 669, 485, 385},
    {932, 714, 512, 406},
    {1006, 782, 568, 442},
    {1094, 860, 614, 464},
    {1174, 914, 664, 514},
    {1276, 1000, 718, 538},
    {1370, 1062, 754, 596},
    {1468, 1128, 808, 628},
    {1531, 1193, 871, 661},
    {1631, 1267, 911, 701},
    {1735, 1373, 985, 745},
    {1843, 1455, 1033, 793},
    {1955, 1541, 1115, 845},
    {2071, 1631, 1171, 901},
    {2191, 1725, 1231, 961},
    {2306, 1812, 1286, 986},
    {2434, 1914, 1354, 1054},
    {2566, 1992, 1426, 1096},
    {2702, 2102, 1502, 1142},
    {2812, 2216, 1582, 1222},
    {2956, 2334, 1666, 1276},
};

// Codewords one byte segment of n bytes needs in `version`: a 4-bit mode, a
// count of 8 bits below version 10 and 16 bits from there, 8 bits per byte;
// `headerBits` more before it (20 for a structured-append header: a 4-bit
// mode, 4 bits of position, 4 of total and 8 of parity).
constexpr std::int64_t SegmentCodewords(std::int64_t n, int version, int headerBits = 0) {
    const std::int64_t countBits = version <= 9 ? 8 : 16;
    return (headerBits + 4 + countBits + 8 * n + 7) / 8;
}

constexpr bool Fits(std::int64_t n, int version, int level, int headerBits = 0) {
    return SegmentCodewords(n, version, headerBits) <= dataCodewords[version][level];
}

// The version Encode must choose, or 0 when it must fail: the smallest version
// from the requested one (0 meaning 1) that holds the data, and only the
// requested one itself unless the encoder may go above it.
constexpr int ExpectedVersion(std::int64_t n, int level, int requestedVersion, bool autoExtend,
                              int headerBits = 0) {
    if (n <= 0) {
        return 0;
    }
    const int first = requestedVersion < 1 ? 1 : requestedVersion;
    const int last = requestedVersion == 0 || autoExtend ? 40 : first;
    for (int version = first; version <= last; ++version) {
        if (Fits(n, version, level, headerBits)) {
            return version;
        }
    }
    return 0;
}

// The figures every QR Code reference states, as a check on the table itself.
static_assert(ExpectedVersion(2953, 0, 0, true) == 40 && ExpectedVersion(2954, 0, 0, true) == 0);
static_assert(ExpectedVersion(2331, 1, 0, true) == 40 && ExpectedVersion(2332, 1, 0, true) == 0);
static_assert(ExpectedVersion(1663, 2, 0, true) == 40 && ExpectedVersion(1664, 2, 0, true) == 0);
static_assert(ExpectedVersion(1273, 3, 0, true) == 40 && ExpectedVersion(1274, 3, 0, true) == 0);
static_assert(ExpectedVersion(17, 0, 0, true) == 1 && ExpectedVersion(18, 0, 0, true) == 2);
static_assert(ExpectedVersion(231, 0, 9, false) == 0 && ExpectedVersion(231, 0, 9, true) == 10);

}  // namespace oracle
