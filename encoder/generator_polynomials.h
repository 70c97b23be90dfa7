// Reed-Solomon generator polynomials g_e(x) = (x - alpha^0)(x - alpha^1)...(x - alpha^(e-1)),
// computed at compile time. Source: ISO/IEC 18004:2015, Annex A (the generator polynomials for
// 7 to 68 error correction codewords).
#pragma once

#include <array>
#include <cstdint>
#include <iterator>

#include "galois_field.h"
#include "version_table.h"

namespace generator_polynomials_detail {

// The degrees that have a generator: the counts of the version table, then every even degree up
// to 68, the others the standard lists.
inline constexpr int largestDegree = 68;
inline constexpr int extraDegrees = (largestDegree - 32) / 2 + 1;  // 32, 34, ..., 68

constexpr std::array<int, std::size(eccCodewordCounts) + extraDegrees> BuildDegrees() {
    std::array<int, std::size(eccCodewordCounts) + extraDegrees> list{};
    std::size_t k = 0;
    for (const int e : eccCodewordCounts) {
        list[k++] = e;
    }
    for (int e = 32; e <= largestDegree; e += 2) {
        list[k++] = e;
    }
    return list;
}

inline constexpr auto degrees = BuildDegrees();
static_assert(degrees.size() == 32 && degrees[12] == 30 && degrees[13] == 32);

constexpr int PoolSize() {
    int size = 0;
    for (int e : degrees) {
        size += e;
    }
    return size;
}

// All generators back to back, each as its coefficients, x^(e-1) first; the leading
// coefficient 1 of x^e is left out.
constexpr std::array<std::uint8_t, PoolSize()> BuildCoefficientPool() {
    std::array<std::uint8_t, PoolSize()> pool{};
    int offset = 0;
    for (int e : degrees) {
        // coefficient[k] belongs to x^k; start from g_0 = 1 and multiply by (x - alpha^i).
        std::array<std::uint8_t, 69> coefficient{};
        coefficient[0] = 1;
        for (int i = 0; i < e; ++i) {
            const std::uint8_t root = gfExp[i];
            for (int k = i + 1; k >= 1; --k) {
                coefficient[k] = static_cast<std::uint8_t>(coefficient[k - 1] ^
                                                           GfMultiply(coefficient[k], root));
            }
            coefficient[0] = GfMultiply(coefficient[0], root);
        }
        for (int j = 0; j < e; ++j) {
            pool[offset + j] = coefficient[e - 1 - j];
        }
        offset += e;
    }
    return pool;
}

inline constexpr std::array<std::uint8_t, PoolSize()> coefficientPool = BuildCoefficientPool();

constexpr bool NoZeroCoefficient() {
    for (std::uint8_t c : coefficientPool) {
        if (c == 0) {
            return false;
        }
    }
    return true;
}

// The table stores exponents, which cannot express a zero coefficient.
static_assert(NoZeroCoefficient());

constexpr std::array<std::uint8_t, PoolSize()> BuildExponentPool() {
    std::array<std::uint8_t, PoolSize()> pool{};
    for (int i = 0; i < PoolSize(); ++i) {
        pool[i] = gfLog[coefficientPool[i]];
    }
    return pool;
}

inline constexpr std::array<std::uint8_t, PoolSize()> pool = BuildExponentPool();

constexpr std::array<const std::uint8_t*, 70> BuildIndex() {
    std::array<const std::uint8_t*, 70> index{};
    int offset = 0;
    for (int e : degrees) {
        index[e] = pool.data() + offset;
        offset += e;
    }
    return index;
}

}  // namespace generator_polynomials_detail

// generatorPolynomials[e]: the e coefficient exponents of g_e, x^(e-1) first, for the degrees
// above; nullptr for every other e from 0 to 69.
inline constexpr std::array<const std::uint8_t*, 70> generatorPolynomials =
    generator_polynomials_detail::BuildIndex();

// g_7 = x^7 + a^87 x^6 + a^229 x^5 + a^146 x^4 + a^149 x^3 + a^238 x^2 + a^102 x + a^21.
static_assert(generatorPolynomials[7][0] == 87 && generatorPolynomials[7][6] == 21);
static_assert(generatorPolynomials[10][0] == 251 && generatorPolynomials[10][9] == 45);
static_assert(generatorPolynomials[6] == nullptr && generatorPolynomials[69] == nullptr);
