// Reed-Solomon error correction of each block, and the interleaving of all blocks.
#include <cassert>
#include <cstring>

#include "ecc_tables.h"
#include "galois_field.h"
#include "generator_polynomials.h"
#include "path_choice.h"
#include "processor_features.h"
#include "symbol_encoder.h"
#include "wide_division.h"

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

constexpr int maxSideBySide = 4;

// DivideWithTable for `count` (1 to 4) consecutive blocks of d data codewords each, in one loop.
template <int count>
void DivideBlocks(const ecc_tables_detail::ProductTable& products, const std::uint8_t* data, int d,
                  int e, std::uint8_t (*remainders)[32]) {
    std::uint64_t r[count][4] = {};
    for (int i = 0; i < d; ++i) {
        for (int k = 0; k < count; ++k) {
            const auto& row = products[(data[k * d + i] ^ r[k][0]) & 0xFF];
            r[k][0] = ((r[k][0] >> 8) | (r[k][1] << 56)) ^ row[0];
            r[k][1] = ((r[k][1] >> 8) | (r[k][2] << 56)) ^ row[1];
            r[k][2] = ((r[k][2] >> 8) | (r[k][3] << 56)) ^ row[2];
            r[k][3] = (r[k][3] >> 8) ^ row[3];
        }
    }
    for (int k = 0; k < count; ++k) {
        for (int j = 0; j < e; ++j) {
            remainders[k][j] = static_cast<std::uint8_t>(r[k][j / 8] >> (8 * (j % 8)));
        }
    }
}

void DivideSideBySide(const ecc_tables_detail::ProductTable& products, const std::uint8_t* data,
                      int count, int d, int e, std::uint8_t (*remainders)[32]) {
    switch (count) {
        case 1:
            return DivideBlocks<1>(products, data, d, e, remainders);
        case 2:
            return DivideBlocks<2>(products, data, d, e, remainders);
        case 3:
            return DivideBlocks<3>(products, data, d, e, remainders);
        default:
            return DivideBlocks<4>(products, data, d, e, remainders);
    }
}

using WideDivide = void (*)(const InterleavedBlocks& in, std::uint8_t* ecc);

using DivisionChoice = PathChoice<DivisionPath, WideDivide, 4>;

DivisionChoice& Choice() {
    static const DivisionChoice::Option options[] = {
        {DivisionPath::GfniAvx512, "GFNI with AVX-512",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().avx512 && Processor().gfni); },
         VANTREL_WIDE_ENTRY(division_paths::GfniAvx512Divide)},
        {DivisionPath::Gfni, "GFNI",
         [] { return VANTREL_WIDE_SUPPORTED(Processor().avx2 && Processor().gfni); },
         VANTREL_WIDE_ENTRY(division_paths::GfniDivide)},
        {DivisionPath::Avx2, "AVX2", [] { return VANTREL_WIDE_SUPPORTED(Processor().avx2); },
         VANTREL_WIDE_ENTRY(division_paths::Avx2Divide)},
        {DivisionPath::Tables, "product tables", [] { return true; }, nullptr},
    };
    static DivisionChoice choice(options);
    return choice;
}

}  // namespace

bool DivisionPathSupported(DivisionPath path) {
    return Choice().Supported(path);
}

DivisionPath SelectedDivisionPath() {
    return Choice().Selected();
}

const char* DivisionPathName(DivisionPath path) {
    return Choice().Name(path);
}

bool SelectDivisionPath(DivisionPath path) {
    return Choice().Select(path);
}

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

    // Data codewords are interleaved column by column, written in order: codeword j of every
    // block, then the extra codeword of each longer block after all columns the blocks share.
    const int d0 = first.blockDataCodewords;
    // The longest block and the zero the division shifts in fit the work buffer.
    assert(d0 + (second.blockCount > 0 ? 1 : 0) + 1 <= static_cast<int>(sizeof eccWork));
    const std::uint8_t* longerData = dataCodewords + first.blockCount * d0;  // blocks of d0 + 1
    std::uint8_t* out = codewords;
    for (int j = 0; j < d0; ++j) {
        for (int b = 0; b < first.blockCount; ++b) {
            *out++ = dataCodewords[b * d0 + j];
        }
        for (int b = 0; b < second.blockCount; ++b) {
            *out++ = longerData[b * (d0 + 1) + j];
        }
    }
    for (int b = 0; b < second.blockCount; ++b) {
        *out++ = longerData[b * (d0 + 1) + d0];
    }
    assert(out == codewords + dataTotal);

    // Error correction of all blocks at once, one per vector lane, where the processor allows.
    const WideDivide wide = Choice().SelectedEntry();
    if (wide != nullptr && eccTableIndex[ecc] >= 0) {
        const InterleavedBlocks in{
            codewords, blocks, first.blockCount, first.blockDataCodewords, second.blockCount > 0,
            ecc};
        wide(in, codewords + dataTotal);
        assert(dataTotal + blocks * ecc == totalCodewords);
        return;
    }

    // Error correction: the blocks of a group share their length, so up to four of them are
    // divided side by side, which keeps the processor busy while each one waits for its table.
    int blockStart = 0;
    for (int b = 0; b < blocks;) {
        const bool longer = b >= first.blockCount;
        const int d = longer ? second.blockDataCodewords : first.blockDataCodewords;
        const int groupEnd = longer ? blocks : first.blockCount;
        const int count = groupEnd - b < maxSideBySide ? groupEnd - b : maxSideBySide;
        std::uint8_t remainders[maxSideBySide][32];
        if (eccTableIndex[ecc] >= 0) {
            DivideSideBySide(eccProductTables[eccTableIndex[ecc]], dataCodewords + blockStart,
                             count, d, ecc, remainders);
        } else {
            for (int k = 0; k < count; ++k) {
                std::memset(eccWork, 0, sizeof eccWork);
                std::memcpy(eccWork, dataCodewords + blockStart + k * d,
                            static_cast<std::size_t>(d));
                ComputeEcc(eccWork, d, ecc);
                std::memcpy(remainders[k], eccWork, static_cast<std::size_t>(ecc));
            }
        }
        for (int k = 0; k < count; ++k) {
            for (int l = 0; l < ecc; ++l) {
                codewords[dataTotal + blocks * l + b + k] = remainders[k][l];
            }
        }
        b += count;
        blockStart += count * d;
    }
    assert(blockStart == dataTotal);
    assert(dataTotal + blocks * ecc == totalCodewords);
}
