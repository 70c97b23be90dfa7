// Per-generator product tables for the Reed-Solomon division, computed at compile time.
//
// For each error-correction count e that the version table uses, row a of its table holds the
// products a * c_j of a field element with the e coefficients c_j of g_e (x^(e-1) first), packed
// into four 64-bit words, coefficient j in byte j % 8 of word j / 8 counted from the low end. One
// division step then XORs one row into the remainder instead of e separate multiplications.
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "galois_field.h"
#include "generator_polynomials.h"

namespace ecc_tables_detail {

// The counts of the version table; other generators take the general division.
constexpr std::array<int, std::size(eccCodewordCounts)> BuildTabledCounts() {
    std::array<int, std::size(eccCodewordCounts)> list{};
    for (std::size_t k = 0; k < list.size(); ++k) {
        list[k] = eccCodewordCounts[k];
    }
    return list;
}

inline constexpr auto tabledCounts = BuildTabledCounts();

using ProductRow = std::array<std::uint64_t, 4>;
using ProductTable = std::array<ProductRow, 256>;

// Multiplication by a field element is linear over GF(2): the row of a is the XOR of the rows
// of its set bits, so only the rows of 1, 2, 4, ..., 128 need products.
constexpr std::array<ProductTable, tabledCounts.size()> BuildTables() {
    std::array<ProductTable, tabledCounts.size()> tables{};
    for (std::size_t k = 0; k < tabledCounts.size(); ++k) {
        const int e = tabledCounts[k];
        const std::uint8_t* exponents = generatorPolynomials[e];
        for (int bit = 0; bit < 8; ++bit) {
            for (int j = 0; j < e; ++j) {
                const std::uint64_t product =
                    GfMultiply(static_cast<std::uint8_t>(1 << bit), gfExp[exponents[j]]);
                tables[k][1 << bit][j / 8] |= product << (8 * (j % 8));
            }
        }
        for (int a = 3; a < 256; ++a) {
            const int lowest = a & -a;
            if (lowest == a) {
                continue;  // a power of two, done above
            }
            for (int w = 0; w < 4; ++w) {
                tables[k][a][w] = tables[k][a ^ lowest][w] ^ tables[k][lowest][w];
            }
        }
    }
    return tables;
}

constexpr std::array<int, 70> BuildIndex() {
    std::array<int, 70> index{};
    for (int& i : index) {
        i = -1;
    }
    for (std::size_t k = 0; k < tabledCounts.size(); ++k) {
        index[tabledCounts[k]] = static_cast<int>(k);
    }
    return index;
}

}  // namespace ecc_tables_detail

inline constexpr auto eccProductTables = ecc_tables_detail::BuildTables();

// eccProductTables[eccTableIndex[e]] for a tabled count e; -1 for every other e.
inline constexpr auto eccTableIndex = ecc_tables_detail::BuildIndex();

// g_7 = x^7 + a^87 x^6 + ...: row 1 holds the plain coefficients, alpha^87 = 0x7F first.
static_assert((eccProductTables[0][1][0] & 0xFF) == gfExp[87]);
static_assert(eccTableIndex[30] == 12 && eccTableIndex[32] == -1);
static_assert((eccProductTables[12][0xB7][1] >> 8 & 0xFF) ==
              GfMultiply(0xB7, gfExp[generatorPolynomials[30][9]]));
