// The erasure code of a set's recovery symbols: a systematic Reed–Solomon code over GF(256)
// (the field of QR Code error correction, 0x11D) with a Cauchy generator, its arithmetic done
// by Intel's ISA-L (libisal), which has the vector code for it. The N data shares
// stay as they are; recovery share j is the sum over the data shares i of C[j][i] · share i,
// byte by byte, with every share padded with zero bytes to one length. Any square part of a
// Cauchy matrix is invertible, so any N of the N + K shares give back the others.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace erasure_code {

inline constexpr std::int32_t largestDataCount = 16;      // the structured-append limit
inline constexpr std::int32_t largestRecoveryCount = 16;  // rows 16 + j stay inside the field

// C[row][column] = 1 / (x_row + y_column) in GF(256), with x_row = 16 + row (row 0 to 15) and
// y_column = column (0 to 15): the x and y are all distinct, so no sum is zero.
std::uint8_t Coefficient(std::int32_t row, std::int32_t column);

// Recovery share `row` of `data` (1 to 16 shares, each at most `shareLength` bytes, the missing
// bytes counted as zero), `shareLength` bytes.
std::vector<std::uint8_t> RecoveryShare(std::span<const std::span<const std::uint8_t>> data,
                                        std::int32_t row, std::size_t shareLength);

// One share as a restore holds it: a data share (column 0 to N - 1) or a recovery share (row).
struct HeldShare {
    bool recovery = false;
    std::int32_t number = 0;              // the data share's column, or the recovery share's row
    std::span<const std::uint8_t> bytes;  // at most shareLength; missing bytes are zero
};

// Rebuilds the data shares of the columns in `missing` (distinct, 0 to dataCount - 1) from
// `held`: every data share not missing, and at least as many recovery shares as are missing
// (the first distinct rows are used). Each rebuilt share is shareLength bytes, in the order of
// `missing`. False when too few distinct recovery shares are held or a number is out of range.
bool RebuildShares(std::int32_t dataCount, std::size_t shareLength, std::span<const HeldShare> held,
                   std::span<const std::int32_t> missing,
                   std::vector<std::vector<std::uint8_t>>& rebuilt);

}  // namespace erasure_code
