#include "lh5_block.h"

#include <algorithm>
#include <cassert>

#include "huffman_lengths.h"

namespace {

// One element of the series of T symbols that sends the C lengths.
struct TSeriesItem {
    std::uint8_t symbol;
    std::uint8_t extraWidth;
    std::uint16_t extra;
};

// Every C length takes at most one item (a run of zeros takes fewer items
// than it has zeros), so the series fits in kNC items.
struct TSeries {
    std::array<TSeriesItem, kNC> items;
    int size = 0;

    void Append(TSeriesItem item) { items[static_cast<std::size_t>(size++)] = item; }
    const TSeriesItem* begin() const { return items.data(); }
    const TSeriesItem* end() const { return items.data() + size; }
};

// The C lengths 0 .. n_C - 1 as T symbols: 0 = one zero, 1 = 3-18 zeros,
// 2 = 20-531 zeros, t >= 3 = one length t - 2.
void BuildTSeries(const std::array<std::uint8_t, kNC>& lengths, int count, TSeries& series) {
    series.size = 0;
    int i = 0;
    while (i < count) {
        if (lengths[static_cast<std::size_t>(i)] != 0) {
            series.Append(
                {static_cast<std::uint8_t>(lengths[static_cast<std::size_t>(i)] + 2), 0, 0});
            ++i;
            continue;
        }
        int run = 0;
        while (i + run < count && lengths[static_cast<std::size_t>(i + run)] == 0) {
            ++run;
        }
        i += run;
        while (run > 0) {
            if (run <= 2) {
                series.Append({0, 0, 0});
                run -= 1;
            } else if (run <= 18) {
                series.Append({1, 4, static_cast<std::uint16_t>(run - 3)});
                run = 0;
            } else if (run == 19) {
                series.Append({0, 0, 0});
                run -= 1;
            } else {
                const int take = run < 531 ? run : 531;
                series.Append({2, 9, static_cast<std::uint16_t>(take - 20)});
                run -= take;
            }
        }
    }
}

template <std::size_t N>
int CountSent(const std::array<std::uint8_t, N>& lengths) {
    int count = 0;
    for (std::size_t s = 0; s < N; ++s) {
        if (lengths[s] != 0) {
            count = static_cast<int>(s) + 1;
        }
    }
    return count;
}

// A code length in the T and P tables: 0-6 in 3 bits, 7 and up as `111`
// followed by length - 7 ones and a zero.
template <class Sink>
void PutLengthValue(Sink& out, int length) {
    if (length < 7) {
        out.Put(static_cast<std::uint32_t>(length), 3);
        return;
    }
    out.Put(7, 3);
    const int ones = length - 7;
    out.Put(((1u << ones) - 1) << 1, ones + 1);
}

template <class Sink>
void PutTTable(Sink& out, const CodeTable<kNT>& t) {
    if (t.single >= 0) {
        out.Put(0, kTBits);
        out.Put(static_cast<std::uint32_t>(t.single), kTBits);
        return;
    }
    const int count = CountSent(t.lengths);
    out.Put(static_cast<std::uint32_t>(count), kTBits);
    int s = 0;
    while (s < count) {
        PutLengthValue(out, t.lengths[static_cast<std::size_t>(s)]);
        ++s;
        if (s == 3) {
            // Symbols 3-5 are often unused, so a 2-bit count of leading zeros
            // stands in for up to three of them.
            int skip = 0;
            while (skip < 3 && 3 + skip < count &&
                   t.lengths[static_cast<std::size_t>(3 + skip)] == 0) {
                ++skip;
            }
            out.Put(static_cast<std::uint32_t>(skip), 2);
            s += skip;
        }
    }
}

template <class Sink>
void PutPTable(Sink& out, const CodeTable<kNP>& p) {
    if (p.single >= 0) {
        out.Put(0, kPBits);
        out.Put(static_cast<std::uint32_t>(p.single), kPBits);
        return;
    }
    const int count = CountSent(p.lengths);
    out.Put(static_cast<std::uint32_t>(count), kPBits);
    for (int s = 0; s < count; ++s) {
        PutLengthValue(out, p.lengths[static_cast<std::size_t>(s)]);
    }
}

// Writes the T table, the C table and the P table.
template <class Sink>
void PutTables(Sink& out, const Lh5BlockTables& tables) {
    if (tables.c.single >= 0) {
        // Decoders always read a T table first, even when C needs none.
        out.Put(0, kTBits);
        out.Put(0, kTBits);
        out.Put(0, kCBits);
        out.Put(static_cast<std::uint32_t>(tables.c.single), kCBits);
    } else {
        PutTTable(out, tables.t);
        const int count = CountSent(tables.c.lengths);
        out.Put(static_cast<std::uint32_t>(count), kCBits);
        std::array<std::uint16_t, kNT> tCodes{};
        if (tables.t.single < 0) {
            BuildCanonicalCodes(tables.t.lengths, tCodes);
        }
        TSeries series;
        BuildTSeries(tables.c.lengths, count, series);
        for (const TSeriesItem& item : series) {
            if (tables.t.single < 0) {
                out.Put(tCodes[item.symbol], tables.t.lengths[item.symbol]);
            }
            out.Put(item.extra, item.extraWidth);
        }
    }
    PutPTable(out, tables.p);
}

template <int N>
CodeTable<N> TableFor(const std::array<std::uint32_t, static_cast<std::size_t>(N)>& frequencies) {
    CodeTable<N> table;
    if (BuildLimitedLengths(frequencies, kMaxCodeLength, table.lengths) < 2) {
        table.single = 0;
        for (int s = 0; s < N; ++s) {
            if (frequencies[static_cast<std::size_t>(s)] > 0) {
                table.single = s;
            }
        }
    }
    return table;
}

template <int N>
int LengthOf(const CodeTable<N>& table, int symbol) {
    return table.single >= 0 ? 0 : table.lengths[static_cast<std::size_t>(symbol)];
}

}  // namespace

Lh5BlockStats CountSymbols(std::span<const Lh5Symbol> symbols) {
    Lh5BlockStats stats;
    // Literals and matches come in no order a branch could foresee, so a
    // literal counts its "class" in a spare slot past the real ones, chosen
    // by arithmetic: the code's ninth bit is set for a match alone.
    static_assert(kNC <= 512);
    std::array<std::uint32_t, kNP + 1> classes{};
    for (const Lh5Symbol& symbol : symbols) {
        ++stats.c[symbol.code];
        const std::size_t match = symbol.code >> 8;
        ++classes[kNP - match * static_cast<std::size_t>(kNP - PositionClass(symbol.q))];
    }
    std::copy(classes.begin(), classes.begin() + kNP, stats.p.begin());
    stats.symbols = static_cast<std::uint32_t>(symbols.size());
    return stats;
}

void ChooseTTable(Lh5BlockTables& tables) {
    tables.t = CodeTable<kNT>{};
    if (tables.c.single >= 0) {
        tables.t.single = 0;
        return;
    }
    std::array<std::uint32_t, kNT> frequencies{};
    TSeries series;
    BuildTSeries(tables.c.lengths, CountSent(tables.c.lengths), series);
    for (const TSeriesItem& item : series) {
        ++frequencies[item.symbol];
    }
    tables.t = TableFor<kNT>(frequencies);
}

Lh5BlockTables ChooseTables(const Lh5BlockStats& stats) {
    Lh5BlockTables tables;
    tables.c = TableFor<kNC>(stats.c);
    tables.p = TableFor<kNP>(stats.p);
    ChooseTTable(tables);
    return tables;
}

std::uint64_t BlockBitCount(const Lh5BlockStats& stats, const Lh5BlockTables& tables) {
    BitCounter counter;
    counter.Put(0, 16);
    PutTables(counter, tables);
    std::uint64_t bits = counter.bitCount();
    for (int s = 0; s < kNC; ++s) {
        bits += std::uint64_t{stats.c[static_cast<std::size_t>(s)]} *
                static_cast<std::uint64_t>(LengthOf(tables.c, s));
    }
    for (int p = 0; p < kNP; ++p) {
        bits += std::uint64_t{stats.p[static_cast<std::size_t>(p)]} *
                static_cast<std::uint64_t>(LengthOf(tables.p, p) + PositionExtraBits(p));
    }
    return bits;
}

void WriteBlock(BitWriter& out, std::span<const Lh5Symbol> symbols, const Lh5BlockTables& tables) {
    assert(!symbols.empty() && symbols.size() <= static_cast<std::size_t>(kMaxBlockSymbols));
    out.Put(static_cast<std::uint32_t>(symbols.size()), 16);
    PutTables(out, tables);

    std::array<std::uint16_t, kNC> cCodes{};
    std::array<std::uint16_t, kNP> pCodes{};
    if (tables.c.single < 0) {
        BuildCanonicalCodes(tables.c.lengths, cCodes);
    }
    if (tables.p.single < 0) {
        BuildCanonicalCodes(tables.p.lengths, pCodes);
    }
    for (const Lh5Symbol& symbol : symbols) {
        const int cLength = LengthOf(tables.c, symbol.code);
        assert(tables.c.single >= 0 ? symbol.code == tables.c.single : cLength > 0);
        out.Put(cCodes[symbol.code], cLength);
        if (IsMatch(symbol.code)) {
            const int positionClass = PositionClass(symbol.q);
            const int pLength = LengthOf(tables.p, positionClass);
            assert(tables.p.single >= 0 ? positionClass == tables.p.single : pLength > 0);
            out.Put(pCodes[static_cast<std::size_t>(positionClass)], pLength);
            out.Put(symbol.q, PositionExtraBits(positionClass));
        }
    }
}
