// Reed-Solomon error correction of each block, and the interleaving of all blocks.
#include <cassert>
#include <cstring>

#include "ecc_tables.h"
#include "galois_field.h"
#include "generator_polynomials.h"
#include "symbol_encoder.h"

namespace {

// The remainder of M(x) * x^e divided by g_e(x) as a shift register: each data codeword, added
// to the leading remainder coefficient, selects the multiple of g_e that the next step XORs in.
// The four words hold the remainder, coefficient of x^(e-1) in the low byte of word 0.
void DivideWithTable(const ecc_tables_detail::ProductTable& products, const std::uint8_t* data,
                     int d, int e, std::uint8_t* remainder) {
    std::uint64_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
    for (int i = 0; i < d; ++i) {
        const auto& row = products[(data[i] ^ r0) & 0xFF];
        // Shift one coefficient towards x^(e-1); the row's bytes beyond e are zero.
        r0 = ((r0 >> 8) | (r1 << 56)) ^ row[0];
        r1 = ((r1 >> 8) | (r2 << 56)) ^ row[1];
        r2 = ((r2 >> 8) | (r3 << 56)) ^ row[2];
        r3 = (r3 >> 8) ^ row[3];
    }
    const std::uint64_t words[4] = {r0, r1, r2, r3};
    for (int j = 0; j < e; ++j) {
        remainder[j] = static_cast<std::uint8_t>(words[j / 8] >> (8 * (j % 8)));
    }
}

}  // namespace

void SymbolEncoder::ComputeEcc(std::uint8_t* buffer, int d, int e) {
    assert(e >= 0 && e < 70 && generatorPolynomials[e] != nullptr);
    assert(d >= 1);
    if (eccTableIndex[e] >= 0) {
        // The data are read before the remainder overwrites them.
        DivideWithTable(eccProductTables[eccTableIndex[e]], buffer, d, e, buffer);
        return;
    }
    const std::uint8_t* generator = generatorPolynomials[e];
    // Long division of M(x) * x^e by g_e(x), in place: each step retires the leading
    // coefficient, and a zero enters at the back from buffer[m].
    const int m = d > e ? d : e;
    for (int step = 0; step < d; ++step) {
        const std::uint8_t leading = buffer[0];
        if (leading == 0) {
            std::memmove(buffer, buffer + 1, static_cast<std::size_t>(m));
            continue;
        }
        const int k = gfLog[leading];
        for (int j = 0; j < e; ++j) {
            buffer[j] = static_cast<std::uint8_t>(gfExp[(generator[j] + k) % 255] ^ buffer[j + 1]);
        }
        for (int j = e; j < m; ++j) {
            buffer[j] = buffer[j + 1];
        }
    }
}

void SymbolEncoder::AddErrorCorrection() {
    const VersionInfo& row = versionTable[version];
    const RsBlockGroup& first = row.firstBlockGroup[level];
    const RsBlockGroup& second = row.secondBlockGroup[level];
    const int blocks = first.blockCount + second.blockCount;
    const int dataTotal = row.dataCapacity[level];
    const int ecc = first.blockCodewords - first.blockDataCodewords;

    totalCodewords = row.totalCodewords;
    std::memset(codewords, 0, static_cast<std::size_t>(totalCodewords));

    int blockStart = 0;  // where the block's data codewords begin in dataCodewords
    for (int b = 0; b < blocks; ++b) {
        const bool longer = b >= first.blockCount;
        const int d = longer ? second.blockDataCodewords : first.blockDataCodewords;
        assert(d + 1 <= static_cast<int>(sizeof eccWork));
        const std::uint8_t* blockData = dataCodewords + blockStart;

        // Data codewords are interleaved column by column; the extra codeword of each longer
        // block comes after all columns the blocks share.
        for (int j = 0; j < first.blockDataCodewords; ++j) {
            codewords[blocks * j + b] = blockData[j];
        }
        if (longer) {
            codewords[blocks * first.blockDataCodewords + (b - first.blockCount)] =
                blockData[d - 1];
        }

        std::memset(eccWork, 0, sizeof eccWork);
        std::memcpy(eccWork, blockData, static_cast<std::size_t>(d));
        ComputeEcc(eccWork, d, ecc);
        for (int l = 0; l < ecc; ++l) {
            codewords[dataTotal + blocks * l + b] = eccWork[l];
        }
        blockStart += d;
    }
    assert(blockStart == dataTotal);
    assert(dataTotal + blocks * ecc == totalCodewords);
}
