// One -lh5- block: 16 bits of symbol count S, the T, C and P tables, then the
// S symbols. Every block carries its own tables; only the window carries over.
#pragma once

#include <array>
#include <cstdint>
#include <span>

#include "bit_writer.h"
#include "lh5_format.h"

// The code lengths of one table. `single` >= 0 selects the single-symbol form
// (the table names one symbol, which then costs zero bits); the lengths are
// then unused.
template <int N>
struct CodeTable {
    std::array<std::uint8_t, N> lengths{};
    int single = -1;
};

struct Lh5BlockTables {
    CodeTable<kNT> t;
    CodeTable<kNC> c;
    CodeTable<kNP> p;
};

struct Lh5BlockStats {
    std::array<std::uint32_t, kNC> c{};
    std::array<std::uint32_t, kNP> p{};
    std::uint32_t symbols = 0;
};

Lh5BlockStats CountSymbols(std::span<const Lh5Symbol> symbols);

// The smallest tables for these counts: C and P by length-limited Huffman
// codes (single form when at most one symbol is used), T from the series that
// sends the C lengths.
Lh5BlockTables ChooseTables(const Lh5BlockStats& stats);

// Fills tables.t from tables.c: the T code that sends the C lengths best.
void ChooseTTable(Lh5BlockTables& tables);

// Exact size in bits of a block with these counts and tables, as WriteBlock
// would write it.
std::uint64_t BlockBitCount(const Lh5BlockStats& stats, const Lh5BlockTables& tables);

// Writes one block; 1 <= symbols.size() <= 65535, and every symbol must have
// a code in the tables.
void WriteBlock(BitWriter& out, std::span<const Lh5Symbol> symbols, const Lh5BlockTables& tables);
