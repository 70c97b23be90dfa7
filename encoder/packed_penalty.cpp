// The penalty rules (penalty_rules.h) on bit-packed lines, and the choice among the ways to scan
// them.
//
// Symbols below 32 modules a side keep a column and a row in the two halves of one 64-bit word.
// Larger ones keep them side by side in 512 bits (SideBySideLines), which the wide paths hold
// in one AVX-512 register or two AVX2 registers, and the portable path in eight words. The paths
// differ in nothing but the layout: every rule is the same piece of penalty_rules.h.
#include "packed_penalty.h"

#include <cassert>

#include "path_choice.h"
#include "processor_features.h"
#include "side_by_side_scan.h"

namespace {

// The popcount instruction is not in the x86-64 baseline, and the generic count costs several
// times the rest of a scan: where it can be asked for, the portable scans are built twice and the
// processor picks one.
#if defined(__GNUC__) && defined(__x86_64__)
#define VANTREL_POPCOUNT_DISPATCH 1
#endif

// One word of 64 lanes: for small symbols, a column in lanes 0 to 31 and a row in 32 to 63.
struct WordLayout {
    using Word = std::uint64_t;

    // Running count of set lanes. The scan templates reach it through Add and Total alone, so
    // other layouts can keep a vector of partial counts instead.
    struct Tally {
        int count = 0;
        // Has to be inlined: the builtin turns into the popcnt instruction only when its code
        // lands in a function built for that target, such as ScoreMergedWithPopcount.
        VANTREL_ALWAYS_INLINE void Add(Word lanes) { count += __builtin_popcountll(lanes); }
        int Total() const { return count; }
    };

    static Word Zero() { return 0; }
    // The first operand is the inverted one, the order of the AVX andnot instructions, so the
    // layouts are interchangeable.
    VANTREL_ALWAYS_INLINE static Word AndNot(Word a, Word b) { return ~a & b; }
    // Light in all five gives 1. Lanes beyond the symbol are 0 in every line and so come out as 1
    // too, which is why the scan is also handed the mask of outside lanes.
    VANTREL_ALWAYS_INLINE static Word NoneOf(Word a, Word b, Word c, Word d, Word e) {
        return ~(a | b | c | d | e);
    }
    VANTREL_ALWAYS_INLINE static Word AllOf(Word a, Word b, Word c, Word d, Word e) {
        return a & b & c & d & e;
    }
    VANTREL_ALWAYS_INLINE static Word DifferOr(Word a, Word b, Word c) { return (a ^ b) | c; }
    VANTREL_ALWAYS_INLINE static Word OnlyMiddle(Word a, Word b, Word c) { return ~(a | c) & b; }
    // A lane is 1 where b, c and d all match a, whether dark or light. Equal light lanes outside
    // the symbol pass as well, so the result needs the pairs mask.
    VANTREL_ALWAYS_INLINE static Word AllEqual(Word a, Word b, Word c, Word d) {
        return ~((a ^ b) | (a ^ c) | (a ^ d));
    }
    // Lane k receives lane k + 1. In a merged word lane 31 receives lane 0 of the row, which is
    // harmless because n is below 32 and lane 31 lies outside the column.
    VANTREL_ALWAYS_INLINE static Word ShiftDown(Word a) { return a >> 1; }
};

// Side-by-side lines as eight plain words, for any processor: every operation is WordLayout's,
// word by word.
struct Words {
    std::uint64_t w[sideBySideWords];
};

// Calls the operation with word i of every argument, for each i. No bit crosses from one word to
// another, so ShiftDown, which needs a carry, cannot be built on it.
template <class Operation, class... Arguments>
VANTREL_ALWAYS_INLINE Words EachWord(Operation operation, const Arguments&... arguments) {
    Words r;
    for (int i = 0; i < sideBySideWords; ++i) {
        r.w[i] = operation(arguments.w[i]...);
    }
    return r;
}

VANTREL_ALWAYS_INLINE Words operator^(const Words& a, const Words& b) {
    return EachWord([](std::uint64_t x, std::uint64_t y) { return x ^ y; }, a, b);
}
VANTREL_ALWAYS_INLINE Words operator&(const Words& a, const Words& b) {
    return EachWord([](std::uint64_t x, std::uint64_t y) { return x & y; }, a, b);
}

struct WordsLayout {
    using Word = Words;
    using W = std::uint64_t;

    // Adds all eight words into one number, so the counts of columns and rows are already
    // combined.
    struct Tally {
        int count = 0;
        VANTREL_ALWAYS_INLINE void Add(const Word& lanes) {
            for (int i = 0; i < sideBySideWords; ++i) {
                count += __builtin_popcountll(lanes.w[i]);
            }
        }
        int Total() const { return count; }
    };

    static Word Zero() { return {}; }
    VANTREL_ALWAYS_INLINE static Word Load(const std::uint64_t* words) {
        Word r;
        for (int i = 0; i < sideBySideWords; ++i) {
            r.w[i] = words[i];
        }
        return r;
    }
    // A line of PackedLines in both halves.
    VANTREL_ALWAYS_INLINE static Word LoadFree(const std::uint64_t* words) {
        // Zeroed first because the loop fills words 0 to 2 and 4 to 6 only; words 3 and 7 have to
        // stay 0. Reading just lineWords words also keeps the load within the line.
        Word r{};
        for (int i = 0; i < lineWords; ++i) {
            r.w[i] = r.w[rowWordOffset + i] = words[i];
        }
        return r;
    }
    VANTREL_ALWAYS_INLINE static void Store(std::uint64_t* words, const Word& a) {
        for (int i = 0; i < sideBySideWords; ++i) {
            words[i] = a.w[i];
        }
    }
    VANTREL_ALWAYS_INLINE static Word AndNot(const Word& a, const Word& b) {
        return EachWord([](W x, W y) { return WordLayout::AndNot(x, y); }, a, b);
    }
    VANTREL_ALWAYS_INLINE static Word NoneOf(const Word& a, const Word& b, const Word& c,
                                             const Word& d, const Word& e) {
        return EachWord([](W p, W q, W r, W s, W t) { return WordLayout::NoneOf(p, q, r, s, t); },
                        a, b, c, d, e);
    }
    VANTREL_ALWAYS_INLINE static Word AllOf(const Word& a, const Word& b, const Word& c,
                                            const Word& d, const Word& e) {
        return EachWord([](W p, W q, W r, W s, W t) { return WordLayout::AllOf(p, q, r, s, t); }, a,
                        b, c, d, e);
    }
    VANTREL_ALWAYS_INLINE static Word DifferOr(const Word& a, const Word& b, const Word& c) {
        return EachWord([](W p, W q, W r) { return WordLayout::DifferOr(p, q, r); }, a, b, c);
    }
    VANTREL_ALWAYS_INLINE static Word OnlyMiddle(const Word& a, const Word& b, const Word& c) {
        return EachWord([](W p, W q, W r) { return WordLayout::OnlyMiddle(p, q, r); }, a, b, c);
    }
    VANTREL_ALWAYS_INLINE static Word AllEqual(const Word& a, const Word& b, const Word& c,
                                               const Word& d) {
        return EachWord([](W p, W q, W r, W s) { return WordLayout::AllEqual(p, q, r, s); }, a, b,
                        c, d);
    }
    VANTREL_ALWAYS_INLINE static Word ShiftDown(const Word& a) {
        Word r;
        for (int i = 0; i + 1 < sideBySideWords; ++i) {
            // Bit 0 of the next word becomes bit 63 of this one, so lane 64 moves to lane 63. Word
            // 3 takes in lane 0 of the row this way, but at lane 255, which no symbol reaches.
            r.w[i] = (a.w[i] >> 1) | (a.w[i + 1] << 63);
        }
        r.w[sideBySideWords - 1] = a.w[sideBySideWords - 1] >> 1;
        return r;
    }
};

// Shared body of the two merged scans, inlined so that each is compiled with its own caller's
// instruction set.
VANTREL_ALWAYS_INLINE int ScoreMergedWords(const PackedLines& both, int n) {
    assert(n < 32);
    // The same mask for the column half and the row half: n = 21 gives 0x001FFFFF001FFFFF.
    const std::uint64_t inside = LaneMask(n, 0) | (LaneMask(n, 0) << 32);
    // Lanes that have a neighbour at k + 1 inside the symbol, one fewer than n: for n = 21, lanes
    // 0 to 19 of each half.
    const std::uint64_t pairs = LaneMask(n - 1, 0) | (LaneMask(n - 1, 0) << 32);
    // The offset of one makes t = -1 and t = n valid: they read the guard lines.
    const auto D = [&both](int t) { return both.line[t + 1][0]; };
    return penalty::ScoreSideBySide<WordLayout>(D, n, ~inside, pairs);
}

int ScoreMergedGeneric(const PackedLines& both, int n) {
    return ScoreMergedWords(both, n);
}

int ScoreSideBySideGeneric(const SideBySideLines& lines, int n) {
    return ScoreSideBySideLines<WordsLayout>(lines, n);
}

void ScoreMasksGeneric(const SideBySideLines& base, const PackedLines& free, int n,
                       SideBySideLines& masked, int scores[8]) {
    ScoreMasksOfSideBySideLines<WordsLayout>(base, free, n, masked, scores);
}

#ifdef VANTREL_POPCOUNT_DISPATCH
// May run only after Processor().popcount has been tested, since the instruction faults on a
// processor without it.
[[gnu::target("popcnt")]] int ScoreMergedWithPopcount(const PackedLines& both, int n) {
    return ScoreMergedWords(both, n);
}

[[gnu::target("popcnt")]] int ScoreSideBySideWithPopcount(const SideBySideLines& lines, int n) {
    return ScoreSideBySideLines<WordsLayout>(lines, n);
}

[[gnu::target("popcnt")]] void ScoreMasksWithPopcount(const SideBySideLines& base,
                                                      const PackedLines& free, int n,
                                                      SideBySideLines& masked, int scores[8]) {
    ScoreMasksOfSideBySideLines<WordsLayout>(base, free, n, masked, scores);
}
#endif

// The two entry points of one path, kept together so that a single selection switches both.
struct PathEntries {
    int (*score)(const SideBySideLines& lines, int n);
    void (*scoreMasks)(const SideBySideLines& base, const PackedLines& free, int n,
                       SideBySideLines& masked, int scores[8]);
};

using PenaltyChoice = PathChoice<PenaltyPath, PathEntries, 3>;

// Both statics are built on the first call, the table before the choice made from it. The options
// run from widest to narrowest, and the last is supported everywhere, so there is always one to
// use.
PenaltyChoice& Choice() {
    static const PenaltyChoice::Option options[] = {
        {PenaltyPath::Avx512, "AVX-512", [] { return VANTREL_WIDE_SUPPORTED(Processor().avx512); },
         VANTREL_WIDE_ENTRY(
             (PathEntries{penalty_paths::Avx512Score, penalty_paths::Avx512ScoreMasks}))},
        {PenaltyPath::Avx2, "AVX2", [] { return VANTREL_WIDE_SUPPORTED(Processor().avx2); },
         VANTREL_WIDE_ENTRY(
             (PathEntries{penalty_paths::Avx2Score, penalty_paths::Avx2ScoreMasks}))},
        {PenaltyPath::Portable,
         "portable",
         [] { return true; },
         {penalty_paths::PortableScore, penalty_paths::PortableScoreMasks}},
    };
    static PenaltyChoice choice(options);
    return choice;
}

}  // namespace

namespace penalty_paths {

int PortableScore(const SideBySideLines& lines, int n) {
#ifdef VANTREL_POPCOUNT_DISPATCH
    // Tested inside the portable path, not offered as a path of its own: both builds run the same
    // template and give the same score.
    if (Processor().popcount) {
        return ScoreSideBySideWithPopcount(lines, n);
    }
#endif
    return ScoreSideBySideGeneric(lines, n);
}

void PortableScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                        SideBySideLines& masked, int scores[8]) {
#ifdef VANTREL_POPCOUNT_DISPATCH
    if (Processor().popcount) {
        return ScoreMasksWithPopcount(base, free, n, masked, scores);
    }
#endif
    ScoreMasksGeneric(base, free, n, masked, scores);
}

}  // namespace penalty_paths

bool PenaltyPathSupported(PenaltyPath path) {
    return Choice().Supported(path);
}

PenaltyPath SelectedPenaltyPath() {
    return Choice().Selected();
}

const char* PenaltyPathName(PenaltyPath path) {
    return Choice().Name(path);
}

bool SelectPenaltyPath(PenaltyPath path) {
    return Choice().Select(path);
}

// The size decides the layout. Below 32 the selected PenaltyPath plays no part; from 32 up the
// score goes through it.
int PackedPenalty(const PackedLines& columns, int n) {
    if (n < 32) {
        // Left uninitialised: for n below 32 the transposition fills word 0 of each line and
        // clears the guards, and the merge reads word 0 alone.
        PackedLines rows;
        TransposeLines(columns, n, rows);
        PackedLines both;
        MergeSmallSymbol(columns, rows, n, both);
        return MergedPackedPenalty(both, n);
    }
    SideBySideLines lines;
    PlaceSideBySide(columns, n, lines);
    return Choice().SelectedEntry().score(lines, n);
}

void MergeSmallSymbol(const PackedLines& columns, const PackedLines& rows, int n,
                      PackedLines& both) {
    assert(n < 32);
    // Runs from -1 to n so that the guard lines are merged too; they stay light if both inputs
    // have theirs cleared.
    for (int t = -1; t <= n; ++t) {
        // Lane 5 of the column stays at bit 5 and lane 5 of the row goes to bit 37. The column
        // word must be 0 from lane 32 up, or it would mix with the row.
        both.line[t + 1][0] = columns.line[t + 1][0] | (rows.line[t + 1][0] << 32);
    }
}

// Reads word 0 of each line only, so callers may leave the other words unset. The guards at 0 and
// n + 1 must be cleared beforehand.
int MergedPackedPenalty(const PackedLines& both, int n) {
    assert(n < 32);
#ifdef VANTREL_POPCOUNT_DISPATCH
    if (Processor().popcount) {
        return ScoreMergedWithPopcount(both, n);
    }
#endif
    return ScoreMergedGeneric(both, n);
}

void ScoreSmallMasks(const PackedLines& base, const PackedLines& free, int n,
                     SideBySideLines& masked, int scores[8]) {
    assert(n < 32);
#ifdef VANTREL_WIDE_PATHS
    // Only the AVX-512 path has a scan that takes all eight small masks at once. With any other
    // selection, AVX2 included, the masks are scored one by one below and the scratch goes unused.
    if (Choice().Selected() == PenaltyPath::Avx512) {
        penalty_paths::Avx512ScoreSmallMasks(base, free, n, masked, scores);
        return;
    }
#else
    (void)masked;
#endif
    PackedLines dark;
    for (int mask = 0; mask < 8; ++mask) {
        for (int t = 0, phase = 0; t < n; ++t, phase = phase == 11 ? 0 : phase + 1) {
            dark.line[t + 1][0] =
                base.line[t + 1][0] ^ (free.line[t + 1][0] & maskMergedBits[mask][phase]);
        }
        // The loop above writes indexes 1 to n, and dark starts uninitialised, so the guards need
        // clearing before the scan reads them.
        ClearGuards(dark, n);
        scores[mask] = MergedPackedPenalty(dark, n);
    }
}

// Smaller symbols belong to ScoreSmallMasks; the caller has to pick by size, as the assert
// vanishes in builds with NDEBUG. The path used is the one PackedPenalty follows for these sizes.
void ScoreMasksSideBySide(const SideBySideLines& base, const PackedLines& free, int n,
                          SideBySideLines& masked, int scores[8]) {
    assert(n >= 32);
    Choice().SelectedEntry().scoreMasks(base, free, n, masked, scores);
}
