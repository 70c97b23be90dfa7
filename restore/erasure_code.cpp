#include "erasure_code.h"

#include <isa-l/erasure_code.h>

#include <algorithm>
#include <array>
#include <cassert>

namespace erasure_code {

namespace {

// ISA-L's tables take 32 bytes per coefficient.
constexpr std::size_t tableBytesPerCoefficient = 32;

// outputs[r] = Σ_c matrix[r][c] · inputs[c], byte by byte over `length` bytes, with ISA-L's
// vector code. Every input must be `length` bytes long; `matrix` is rows × inputs.size().
std::vector<std::vector<std::uint8_t>> Combine(std::vector<std::uint8_t> matrix, std::size_t rows,
                                               std::vector<std::uint8_t*> inputs,
                                               std::size_t length) {
    std::vector<std::vector<std::uint8_t>> outputs(rows, std::vector<std::uint8_t>(length, 0));
    if (rows == 0 || inputs.empty() || length == 0) {
        return outputs;
    }
    const int count = static_cast<int>(inputs.size());
    std::vector<std::uint8_t> tables(tableBytesPerCoefficient * inputs.size() * rows);
    ec_init_tables(count, static_cast<int>(rows), matrix.data(), tables.data());
    std::vector<std::uint8_t*> targets;
    for (std::vector<std::uint8_t>& output : outputs) {
        targets.push_back(output.data());
    }
    ec_encode_data(static_cast<int>(length), count, static_cast<int>(rows), tables.data(),
                   inputs.data(), targets.data());
    return outputs;
}

// A share as ISA-L takes it: `length` bytes, the missing ones zero.
std::vector<std::uint8_t> Padded(std::span<const std::uint8_t> share, std::size_t length) {
    std::vector<std::uint8_t> padded(length, 0);
    std::copy_n(share.begin(), std::min(share.size(), length), padded.begin());
    return padded;
}

}  // namespace

std::uint8_t Coefficient(std::int32_t row, std::int32_t column) {
    assert(row >= 0 && row < largestRecoveryCount && column >= 0 && column < largestDataCount);
    return gf_inv(static_cast<unsigned char>((largestDataCount + row) ^ column));
}

std::vector<std::uint8_t> RecoveryShare(std::span<const std::span<const std::uint8_t>> data,
                                        std::int32_t row, std::size_t shareLength) {
    std::vector<std::vector<std::uint8_t>> padded;
    std::vector<std::uint8_t*> inputs;
    std::vector<std::uint8_t> matrix;
    for (std::size_t column = 0; column < data.size(); ++column) {
        padded.push_back(Padded(data[column], shareLength));
        matrix.push_back(Coefficient(row, static_cast<std::int32_t>(column)));
    }
    for (std::vector<std::uint8_t>& share : padded) {
        inputs.push_back(share.data());
    }
    return Combine(std::move(matrix), 1, std::move(inputs), shareLength).front();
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
    // The held data shares, and the first recovery shares of distinct rows, one per missing
    // data share.
    std::vector<const HeldShare*> columns;
    std::vector<const HeldShare*> rows;
    for (const HeldShare& share : held) {
        if (!share.recovery) {
            if (share.number >= 0 && share.number < dataCount && !isMissing[share.number]) {
                columns.push_back(&share);
            }
            continue;
        }
        if (rows.size() == missing.size()) {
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
    // shares' part added to it (subtraction is addition in GF(2^8)).
    const std::size_t size = missing.size();
    std::vector<std::vector<std::uint8_t>> padded;
    for (const HeldShare* share : columns) {
        padded.push_back(Padded(share->bytes, shareLength));
    }
    for (const HeldShare* share : rows) {
        padded.push_back(Padded(share->bytes, shareLength));
    }
    std::vector<std::uint8_t*> inputs;
    for (std::vector<std::uint8_t>& share : padded) {
        inputs.push_back(share.data());
    }
    std::vector<std::uint8_t> remove(size * padded.size(), 0);
    for (std::size_t r = 0; r < size; ++r) {
        std::uint8_t* line = remove.data() + r * padded.size();
        for (std::size_t c = 0; c < columns.size(); ++c) {
            line[c] = Coefficient(rows[r]->number, columns[c]->number);
        }
        line[columns.size() + r] = 1;
    }
    std::vector<std::vector<std::uint8_t>> remainders =
        Combine(std::move(remove), size, std::move(inputs), shareLength);

    // remainders = A · missing shares, A the Cauchy part of the chosen rows and the missing
    // columns; the missing shares are A⁻¹ · remainders.
    std::vector<std::uint8_t> a(size * size);
    for (std::size_t r = 0; r < size; ++r) {
        for (std::size_t c = 0; c < size; ++c) {
            a[r * size + c] = Coefficient(rows[r]->number, missing[c]);
        }
    }
    std::vector<std::uint8_t> inverse(size * size);
    if (gf_invert_matrix(a.data(), inverse.data(), static_cast<int>(size)) != 0) {
        return false;  // never for a part of a Cauchy matrix
    }
    std::vector<std::uint8_t*> remainderInputs;
    for (std::vector<std::uint8_t>& remainder : remainders) {
        remainderInputs.push_back(remainder.data());
    }
    rebuilt = Combine(std::move(inverse), size, std::move(remainderInputs), shareLength);
    return true;
}

}  // namespace erasure_code
