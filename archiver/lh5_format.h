// Constants of the -lh5- coding: LZSS in an 8 KiB window, with three static
// Huffman codes per block (T: the pre-tree that sends the C lengths, C:
// literals and match lengths, P: the position classes of the distances).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

inline constexpr int kWindowBits = 13;                // DICBIT
inline constexpr int kWindowSize = 1 << kWindowBits;  // largest distance, 8192
inline constexpr int kMinMatch = 3;
inline constexpr int kMaxMatch = 256;
inline constexpr int kNC = 256 + kMaxMatch - kMinMatch + 1;  // 510 literal/length symbols
inline constexpr int kNP = kWindowBits + 1;                  // 14 position classes
inline constexpr int kNT = 16 + 3;                           // 19 pre-tree symbols
inline constexpr int kTBits = 5;  // width of n_T and of the single T symbol
inline constexpr int kCBits = 9;  // width of n_C and of the single C symbol
inline constexpr int kPBits = 4;  // width of n_P and of the single P class
inline constexpr int kMaxCodeLength = 16;
inline constexpr int kMaxBlockSymbols = 65535;

// Extractors refuse a -lh5- stream shorter than this many bytes.
inline constexpr std::uint64_t kMinStreamBytes = 8;

// One LZSS symbol: a literal byte (code 0-255) or a match (code 256-509 for
// lengths 3-256) whose distance is kept as q = distance - 1 (0-8191).
struct Lh5Symbol {
    std::uint16_t code = 0;
    std::uint16_t q = 0;
};

constexpr bool IsMatch(int code) {
    return code >= 256;
}
constexpr int MatchCode(int length) {
    return length - kMinMatch + 256;
}
constexpr int MatchLength(int code) {
    return code - 256 + kMinMatch;
}

// The position class of q is its number of significant bits (0 for q = 0);
// classes 2 and up are followed by the q's low class - 1 bits.
constexpr int PositionClass(unsigned q) {
    // The bit width of 2q + 1, never 0, less one: the same number, found
    // without the test for 0 that the bit width of q itself compiles to.
    return std::bit_width(2 * q + 1) - 1;
}
static_assert(PositionClass(0) == 0 && PositionClass(1) == 1 && PositionClass(2) == 2 &&
              PositionClass(3) == 2 && PositionClass(4096) == 13 && PositionClass(8191) == 13);
constexpr int PositionExtraBits(int positionClass) {
    return positionClass >= 2 ? positionClass - 1 : 0;
}
