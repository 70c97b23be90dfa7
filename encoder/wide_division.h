// Reed-Solomon division of many blocks at once: one block per byte lane of a vector, so that
// each step multiplies the leading coefficients of all of them by one generator coefficient in
// a single instruction (a GF(2)-affine transform where the processor has GFNI, two nibble
// lookups with AVX2). The blocks come as the interleaved data of a symbol, which already holds
// codeword i of every block side by side.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <utility>

#include "always_inline.h"
#include "ecc_tables.h"

namespace wide_division_detail {

// Multiplication by a constant c is linear over GF(2): the 8 x 8 bit matrix of x -> c * x in the
// form of the affine instruction, whose result bit i is the parity of x AND byte 7 - i.
constexpr std::uint64_t MultiplicationMatrix(std::uint8_t c) {
    std::uint64_t matrix = 0;
    for (int i = 0; i < 8; ++i) {
        std::uint64_t row = 0;
        for (int k = 0; k < 8; ++k) {
            if ((GfMultiply(c, static_cast<std::uint8_t>(1 << k)) >> i) & 1) {
                row |= std::uint64_t{1} << k;
            }
        }
        matrix |= row << (8 * (7 - i));
    }
    return matrix;
}

inline constexpr int maxTabledCount = 30;

// The generator coefficient c_j of each tabled count (x^(e-1) first) in two forms: its matrix,
// and its products with every low nibble (bytes 0 to 15) and with every high nibble (16 to 31).
struct Coefficient {
    std::uint64_t matrix;
    std::array<std::uint8_t, 32> nibbleProducts;
};

using CoefficientTable =
    std::array<std::array<Coefficient, maxTabledCount>, ecc_tables_detail::tabledCounts.size()>;

constexpr CoefficientTable BuildCoefficients() {
    CoefficientTable table{};
    for (std::size_t k = 0; k < ecc_tables_detail::tabledCounts.size(); ++k) {
        const int e = ecc_tables_detail::tabledCounts[k];
        for (int j = 0; j < e; ++j) {
            const std::uint8_t c = gfExp[generatorPolynomials[e][j]];
            table[k][j].matrix = MultiplicationMatrix(c);
            for (int v = 0; v < 16; ++v) {
                table[k][j].nibbleProducts[v] = GfMultiply(c, static_cast<std::uint8_t>(v));
                table[k][j].nibbleProducts[16 + v] =
                    GfMultiply(c, static_cast<std::uint8_t>(v << 4));
            }
        }
    }
    return table;
}

}  // namespace wide_division_detail

// wideCoefficients[eccTableIndex[e]][j]: coefficient j of g_e for the wide division.
inline constexpr wide_division_detail::CoefficientTable wideCoefficients =
    wide_division_detail::BuildCoefficients();

static_assert(ecc_tables_detail::tabledCounts.back() == wide_division_detail::maxTabledCount);
// Multiplying by 1 is the identity matrix of the affine instruction.
static_assert(wide_division_detail::MultiplicationMatrix(1) == 0x0102040810204080u);

// The blocks of one symbol as they lie interleaved in `codewords` (codeword i of block b at
// blocks * i + b): the first `shortBlocks` have d data codewords, the others, when `longer`, one
// more, which lies after all rows the blocks share (at blocks * d + b - shortBlocks). Writes the
// e error correction codewords of every block interleaved the same way to `ecc` (codeword j of
// block b at blocks * j + b). e must be a tabled count (ecc_tables.h). Reads up to 31 bytes past
// the last data codeword: `codewords` must have that room.
struct InterleavedBlocks {
    const std::uint8_t* codewords;
    int blocks;
    int shortBlocks;
    int d;
    bool longer;
    int e;
};

// Lanes supplies Vector, Zero, Load (32 bytes), Xor, Prepare (the factor in the form Multiply
// takes) and Multiply (by a Coefficient), and Blend (the second argument in the lanes from
// `firstLane` on, the first elsewhere). The count is fixed at compile time and every step is
// written out over it, so that the remainders stay in registers at any optimisation level.
// One codeword of every block into the remainders r[0] to r[E - 1] (r[E] is 0).
template <class Lanes, std::size_t... J>
VANTREL_ALWAYS_INLINE void DivisionStep(
    typename Lanes::Vector* r,
    const std::array<wide_division_detail::Coefficient, wide_division_detail::maxTabledCount>& c,
    typename Lanes::Vector codeword, std::index_sequence<J...>) {
    const auto factor = Lanes::Prepare(Lanes::Xor(codeword, r[0]));
    ((r[J] = Lanes::Xor(r[J + 1], Lanes::Multiply(factor, c[J]))), ...);
}

template <class Lanes, int E, std::size_t... J>
VANTREL_ALWAYS_INLINE void DivideWithCount(const InterleavedBlocks& in, std::uint8_t* ecc,
                                           std::index_sequence<J...>) {
    using Vector = typename Lanes::Vector;
    const auto& c = wideCoefficients[eccTableIndex[E]];
    for (int chunk = 0; chunk < in.blocks; chunk += 32) {
        const int lanes = in.blocks - chunk < 32 ? in.blocks - chunk : 32;
        // r[j]: the remainder's coefficient of x^(E-1-j) of every block; r[E] stays 0.
        Vector r[E + 1];
        ((r[J] = Lanes::Zero()), ...);
        r[E] = Lanes::Zero();
        for (int i = 0; i < in.d; ++i) {
            DivisionStep<Lanes>(r, c, Lanes::Load(in.codewords + in.blocks * i + chunk),
                                std::index_sequence<J...>());
        }
        if (in.longer) {
            // One more step for the longer blocks only; the shorter keep their remainders.
            Vector kept[E];
            ((kept[J] = r[J]), ...);
            DivisionStep<Lanes>(
                r, c, Lanes::Load(in.codewords + in.blocks * in.d - in.shortBlocks + chunk),
                std::index_sequence<J...>());
            ((r[J] = Lanes::Blend(kept[J], r[J], in.shortBlocks - chunk)), ...);
        }
        std::uint8_t rows[E][32];
        (Lanes::Store(rows[J], r[J]), ...);
        for (int j = 0; j < E; ++j) {
            std::memcpy(ecc + in.blocks * j + chunk, rows[j], static_cast<std::size_t>(lanes));
        }
    }
}

template <class Lanes, std::size_t... K>
VANTREL_ALWAYS_INLINE void DivideWithAnyCount(const InterleavedBlocks& in, std::uint8_t* ecc,
                                              std::index_sequence<K...>) {
    // The one instantiation whose count is the blocks'.
    (void)((in.e == eccCodewordCounts[K]
                ? (DivideWithCount<Lanes, eccCodewordCounts[K]>(
                       in, ecc, std::make_index_sequence<eccCodewordCounts[K]>()),
                   true)
                : false) ||
           ...);
}

template <class Lanes>
VANTREL_ALWAYS_INLINE void DivideInterleaved(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideWithAnyCount<Lanes>(in, ecc, std::make_index_sequence<std::size(eccCodewordCounts)>());
}

// The ways the division runs: product tables for any processor, or the wide forms above.
enum class DivisionPath { Tables, Avx2, Gfni, GfniAvx512 };

bool DivisionPathSupported(DivisionPath path);
DivisionPath SelectedDivisionPath();
const char* DivisionPathName(DivisionPath path);
// Routes every later division through `path`, for the tests; false, changing nothing, where this
// processor or build lacks it.
bool SelectDivisionPath(DivisionPath path);

namespace division_paths {
void Avx2Divide(const InterleavedBlocks& in, std::uint8_t* ecc);
void GfniDivide(const InterleavedBlocks& in, std::uint8_t* ecc);
void GfniAvx512Divide(const InterleavedBlocks& in, std::uint8_t* ecc);
}  // namespace division_paths
