#include "erasure_code.h"

#include <array>
#include <cassert>

#include "galois_field.h"

namespace erasure_code {

namespace {

constexpr std::uint8_t Inverse(std::uint8_t value) {
    return gfExp[(255 - gfLog[value]) % 255];
}

// Adds factor · source to target, byte by byte over the length of source: one row of the
// product table of `factor` serves the whole share.
void AddMultiple(std::uint8_t factor, std::span<const std::uint8_t> source,
                 std::span<std::uint8_t> target) {
    if (factor == 0) {
        return;
    }
    std::array<std::uint8_t, 256> product{};
    for (int value = 1; value < 256; ++value) {
        product[value] = GfMultiply(factor, static_cast<std::uint8_t>(value));
    }
    const std::size_t length = source.size() < target.size() ? source.size() : target.size();
    for (std::size_t i = 0; i < length; ++i) {
        target[i] ^= product[source[i]];
    }
}

// Inverts the square matrix `m` (size × size, row after row) in place by Gauss–Jordan
// elimination; false when it is singular, which a part of a Cauchy matrix never is.
bool Invert(std::vector<std::uint8_t>& m, std::size_t size) {
    std::vector<std::uint8_t> inverse(size * size, 0);
    for (std::size_t i = 0; i < size; ++i) {
        inverse[i * size + i] = 1;
    }
    for (std::size_t column = 0; column < size; ++column) {
        std::size_t pivot = column;
        while (pivot < size && m[pivot * size + column] == 0) {
            ++pivot;
        }
        if (pivot == size) {
            return false;
        }
        for (std::size_t k = 0; k < size; ++k) {
            std::swap(m[pivot * size + k], m[column * size + k]);
            std::swap(inverse[pivot * size + k], inverse[column * size + k]);
        }
        const std::uint8_t scale = Inverse(m[column * size + column]);
        for (std::size_t k = 0; k < size; ++k) {
            m[column * size + k] = GfMultiply(m[column * size + k], scale);
            inverse[column * size + k] = GfMultiply(inverse[column * size + k], scale);
        }
        for (std::size_t row = 0; row < size; ++row) {
            const std::uint8_t factor = m[row * size + column];
            if (row == column || factor == 0) {
                continue;
            }
            for (std::size_t k = 0; k < size; ++k) {
                m[row * size + k] ^= GfMultiply(factor, m[column * size + k]);
                inverse[row * size + k] ^= GfMultiply(factor, inverse[column * size + k]);
            }
        }
    }
    m = std::move(inverse);
    return true;
}

}  // namespace

std::uint8_t Coefficient(std::int32_t row, std::int32_t column) {
    assert(row >= 0 && row < largestRecoveryCount && column >= 0 && column < largestDataCount);
    return Inverse(static_cast<std::uint8_t>((largestDataCount + row) ^ column));
}

std::vector<std::uint8_t> RecoveryShare(std::span<const std::span<const std::uint8_t>> data,
                                        std::int32_t row, std::size_t shareLength) {
    std::vector<std::uint8_t> share(shareLength, 0);
    for (std::size_t column = 0; column < data.size(); ++column) {
        AddMultiple(Coefficient(row, static_cast<std::int32_t>(column)), data[column], share);
    }
    return share;
}

bool RebuildShares(std::int32_t dataCount, std::size_t shareLength, std::span<const HeldShare> held,
                   std::span<const std::int32_t> missing,
                   std::vector<std::vector<std::uint8_t>>& rebuilt) {
    rebuilt.clear();
    if (dataCount < 1 || dataCount > largestDataCount) {
        return false;
    }
    std::array<bool, largestDataCount> isMissing{};
    for (const std::int32_t column : missing) {
        if (column < 0 || column >= dataCount || isMissing[column]) {
            return false;
        }
        isMissing[column] = true;
    }
    // The first recovery shares held, one per missing data share.
    std::vector<const HeldShare*> rows;
    for (const HeldShare& share : held) {
        if (!share.recovery || rows.size() == missing.size()) {
            continue;
        }
        if (share.number < 0 || share.number >= largestRecoveryCount) {
            return false;
        }
        bool repeated = false;  // the same row twice adds no equation
        for (const HeldShare* row : rows) {
            repeated = repeated || row->number == share.number;
        }
        if (!repeated) {
            rows.push_back(&share);
        }
    }
    if (rows.size() < missing.size()) {
        return false;
    }
    if (missing.empty()) {
        return true;
    }
    // What each chosen recovery share holds of the missing data shares alone: the held data
    // shares' part taken off (subtraction is addition in GF(2^8)).
    std::vector<std::vector<std::uint8_t>> remainders;
    for (const HeldShare* row : rows) {
        std::vector<std::uint8_t> remainder(shareLength, 0);
        AddMultiple(1, row->bytes, remainder);
        for (const HeldShare& share : held) {
            if (!share.recovery && share.number >= 0 && share.number < dataCount &&
                !isMissing[share.number]) {
                AddMultiple(Coefficient(row->number, share.number), share.bytes, remainder);
            }
        }
        remainders.push_back(std::move(remainder));
    }
    // remainders = A · missing shares, A the Cauchy part of the chosen rows and missing
    // columns; the missing shares are A⁻¹ · remainders.
    const std::size_t size = missing.size();
    std::vector<std::uint8_t> a(size * size);
    for (std::size_t r = 0; r < size; ++r) {
        for (std::size_t c = 0; c < size; ++c) {
            a[r * size + c] = Coefficient(rows[r]->number, missing[c]);
        }
    }
    if (!Invert(a, size)) {
        return false;
    }
    rebuilt.assign(size, std::vector<std::uint8_t>(shareLength, 0));
    for (std::size_t c = 0; c < size; ++c) {
        for (std::size_t r = 0; r < size; ++r) {
            AddMultiple(a[c * size + r], remainders[r], rebuilt[c]);
        }
    }
    return true;
}

}  // namespace erasure_code
