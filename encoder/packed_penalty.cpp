// The penalty rules on bit-packed lines.
//
// A packed array holds one line per word position and one module of every line per lane, so a
// scan along the array steps through all lines at once: lines are cut into runs by comparing
// neighbouring words, and patterns are found by ANDing words at fixed distances. The rules are
// those of ScorePenalty, which the tests hold this scan to:
//   runs        a maximal run of L >= 6 modules adds L - 2. A window of six equal modules starts
//               at L - 5 positions of such a run, and a run's first window is one whose
//               predecessor is no window, so the rule adds (windows) + 3 * (first windows);
//   finder-like dark, light, dark, dark, dark, light, dark with a light module or the edge on
//               both sides: nine lanes, light-dark-light-dark-dark-dark-light-dark-light, with
//               the guard lines standing for the edges;
//   blocks      a 2 x 2 block of one colour: both columns dark (or light) in both rows;
//   proportion  from the number of dark lanes.
#include "packed_penalty.h"

#include <cassert>
#include <cstdlib>

#if defined(__GNUC__) && defined(__x86_64__)
#include <cpuid.h>
#endif

namespace {

#if defined(__GNUC__) && defined(__x86_64__)
// The popcount instruction is not in the x86-64 baseline, and the generic count costs several
// times the rest of the scan: the scan is built twice and the processor picks one.
#define VANTREL_POPCOUNT_DISPATCH 1
#define VANTREL_INLINE [[gnu::always_inline]] inline
#else
#define VANTREL_INLINE inline
#endif

VANTREL_INLINE int Count(std::uint64_t lanes) {
    return __builtin_popcountll(lanes);
}

// Rule 1 along a scan: x_k marks where module t + k differs from module t + k + 1; the window of
// six modules t to t + 5 is of one colour where none of x_0 to x_4 is set. Step(t) for t from 0
// up to n - 6 in order.
template <class Line>
class RunWindows {
  public:
    VANTREL_INLINE RunWindows(const Line& line, std::uint64_t insideLanes)
        : D(line),
          inside(insideLanes),
          x0(D(0) ^ D(1)),
          x1(D(1) ^ D(2)),
          x2(D(2) ^ D(3)),
          x3(D(3) ^ D(4)) {}

    VANTREL_INLINE void Step(int t) {
        const std::uint64_t x4 = D(t + 4) ^ D(t + 5);
        const std::uint64_t window = ~(x0 | x1 | x2 | x3 | x4) & inside;
        windows += Count(window);
        firstWindows += Count(window & ~previous);
        previous = window;
        x0 = x1;
        x1 = x2;
        x2 = x3;
        x3 = x4;
    }

    int Score() const { return windows + 3 * firstWindows; }

  private:
    const Line& D;
    const std::uint64_t inside;
    std::uint64_t x0, x1, x2, x3;
    std::uint64_t previous = 0;
    int windows = 0;
    int firstWindows = 0;
};

// Rule 3 along a scan: a pattern starting at t is a dark module between light ones at t and at
// t + 6 (their light sides are the guards of the pattern), and dark t + 2 to t + 4. Step(t) for t
// from 0 up to n - 7 in order.
template <class Line>
class FinderLikePatterns {
  public:
    VANTREL_INLINE explicit FinderLikePatterns(const Line& line)
        : D(line),
          i0(Isolated(0)),
          i1(Isolated(1)),
          i2(Isolated(2)),
          i3(Isolated(3)),
          i4(Isolated(4)),
          i5(Isolated(5)) {}

    VANTREL_INLINE void Step(int t) {
        const std::uint64_t i6 = Isolated(t + 6);
        finders += Count(i0 & D(t + 2) & D(t + 3) & D(t + 4) & i6);
        i0 = i1;
        i1 = i2;
        i2 = i3;
        i3 = i4;
        i4 = i5;
        i5 = i6;
    }

    int Score() const { return 40 * finders; }

  private:
    VANTREL_INLINE std::uint64_t Isolated(int t) const { return ~D(t - 1) & D(t) & ~D(t + 1); }

    const Line& D;
    std::uint64_t i0, i1, i2, i3, i4, i5;
    int finders = 0;
};

// Rules 1 and 3 of every line held in the lanes of `lines`.
template <int Words>
VANTREL_INLINE int LineRules(const PackedLines& lines, int n, const std::uint64_t* insideLanes) {
    int score = 0;
    for (int w = 0; w < Words; ++w) {
        // D(t): line t's words, t from -1 (the leading guard) to n (the trailing guard).
        const auto D = [&lines, w](int t) { return lines.line[t + 1][w]; };
        RunWindows runs(D, insideLanes[w]);
        FinderLikePatterns finders(D);
        // One pass for both: a pattern starts at t up to n - 7, a window up to n - 6.
        int t = 0;
        for (; t + 7 <= n; ++t) {
            runs.Step(t);
            finders.Step(t);
        }
        runs.Step(t);
        score += runs.Score() + finders.Score();
    }
    return score;
}

// Rule 2 from the columns: lanes y where columns x and x + 1 agree in rows y and y + 1.
template <int Words>
VANTREL_INLINE int BlockRule(const PackedLines& columns, int n) {
    int blocks = 0;
    for (int x = 0; x + 1 < n; ++x) {
        std::uint64_t dark[Words];
        std::uint64_t light[Words];
        for (int w = 0; w < Words; ++w) {
            // Masked, as a small symbol keeps its rows in the upper lanes.
            const std::uint64_t a = columns.line[x + 1][w] & LaneMask(n, w);
            const std::uint64_t b = columns.line[x + 2][w] & LaneMask(n, w);
            dark[w] = a & b;
            light[w] = ~(a | b) & LaneMask(n, w);
        }
        for (int w = 0; w < Words; ++w) {
            // The lane one row down; lane n - 1 meets lane n, which is never set.
            const std::uint64_t nextDark = (dark[w] >> 1) | (w + 1 < Words ? dark[w + 1] << 63 : 0);
            const std::uint64_t nextLight =
                (light[w] >> 1) | (w + 1 < Words ? light[w + 1] << 63 : 0);
            blocks += Count((dark[w] & nextDark) | (light[w] & nextLight));
        }
    }
    return 3 * blocks;
}

// Rule 4: 10 for every full 5 % that the truncated share of light modules lies off 50 %.
template <int Words>
VANTREL_INLINE int ProportionRule(const PackedLines& columns, int n) {
    int dark = 0;
    for (int x = 0; x < n; ++x) {
        for (int w = 0; w < Words; ++w) {
            dark += Count(columns.line[x + 1][w] & LaneMask(n, w));
        }
    }
    const int light = n * n - dark;
    const int percent = 100 * light / (n * n);
    return 10 * (std::abs(50 - percent) / 5);
}

template <int Words>
VANTREL_INLINE int Score(const PackedLines& columns, const PackedLines& rows, int n) {
    std::uint64_t inside[Words];
    for (int w = 0; w < Words; ++w) {
        inside[w] = LaneMask(n, w);
    }
    // The lanes of the columns are the rows and the other way round.
    return LineRules<Words>(columns, n, inside) + LineRules<Words>(rows, n, inside) +
           BlockRule<Words>(columns, n) + ProportionRule<Words>(columns, n);
}

// A symbol of fewer than 32 modules a side (21, 25 or 29) with its rows in the upper lanes of its
// columns, all four rules in one pass. The line rules never look across lanes. A 2 x 2 block is
// found twice, once among the columns and once among the rows, and every dark module is counted
// twice, once in each half; lanes 31 and 63 lie outside the symbol, so no block straddles the
// halves.
VANTREL_INLINE int ScoreMerged(const PackedLines& both, int n) {
    assert(n < 32);
    const std::uint64_t inside = LaneMask(n, 0) | (LaneMask(n, 0) << 32);
    const auto D = [&both](int t) { return both.line[t + 1][0]; };

    RunWindows runs(D, inside);
    FinderLikePatterns finders(D);

    int doubleBlocks = 0;
    int doubleDark = 0;
    const auto BlocksAndDark = [&](int t) {
        const std::uint64_t dark = D(t) & D(t + 1);
        const std::uint64_t light = ~(D(t) | D(t + 1)) & inside;
        doubleBlocks += Count((dark & (dark >> 1)) | (light & (light >> 1)));
        doubleDark += Count(D(t));
    };

    int t = 0;
    for (; t + 7 <= n; ++t) {
        runs.Step(t);
        finders.Step(t);
        BlocksAndDark(t);
    }
    runs.Step(t);
    for (; t + 1 < n; ++t) {
        BlocksAndDark(t);
    }
    doubleDark += Count(D(t));

    const int light = n * n - doubleDark / 2;
    const int percent = 100 * light / (n * n);
    return runs.Score() + finders.Score() + 3 * (doubleBlocks / 2) +
           10 * (std::abs(50 - percent) / 5);
}

VANTREL_INLINE int ScoreAnySize(const PackedLines& columns, const PackedLines& rows, int n) {
    if (n < 32) {
        PackedLines both;
        MergeSmallSymbol(columns, rows, n, both);
        return ScoreMerged(both, n);
    }
    switch (WordsFor(n)) {
        case 1:
            return Score<1>(columns, rows, n);
        case 2:
            return Score<2>(columns, rows, n);
        default:
            return Score<3>(columns, rows, n);
    }
}

int ScoreGeneric(const PackedLines& columns, const PackedLines& rows, int n) {
    return ScoreAnySize(columns, rows, n);
}

int ScoreMergedGeneric(const PackedLines& both, int n) {
    return ScoreMerged(both, n);
}

#ifdef VANTREL_POPCOUNT_DISPATCH
[[gnu::target("popcnt")]] int ScoreWithPopcount(const PackedLines& columns, const PackedLines& rows,
                                                int n) {
    return ScoreAnySize(columns, rows, n);
}

[[gnu::target("popcnt")]] int ScoreMergedWithPopcount(const PackedLines& both, int n) {
    return ScoreMerged(both, n);
}

// CPUID leaf 1, ECX bit 23. Asked once, on the first score: the compiler's own feature check
// would add a start-up routine to every program that links the encoder, and CPUID is slow
// under a hypervisor.
bool HasPopcount() {
    static const bool has = [] {
        unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
        return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0 && (ecx & bit_POPCNT) != 0;
    }();
    return has;
}
#endif

}  // namespace

int PackedPenalty(const PackedLines& columns, const PackedLines& rows, int n) {
#ifdef VANTREL_POPCOUNT_DISPATCH
    if (HasPopcount()) {
        return ScoreWithPopcount(columns, rows, n);
    }
#endif
    return ScoreGeneric(columns, rows, n);
}

void MergeSmallSymbol(const PackedLines& columns, const PackedLines& rows, int n,
                      PackedLines& both) {
    assert(n < 32);
    for (int t = -1; t <= n; ++t) {
        both.line[t + 1][0] = columns.line[t + 1][0] | (rows.line[t + 1][0] << 32);
    }
}

int MergedPackedPenalty(const PackedLines& both, int n) {
    assert(n < 32);
#ifdef VANTREL_POPCOUNT_DISPATCH
    if (HasPopcount()) {
        return ScoreMergedWithPopcount(both, n);
    }
#endif
    return ScoreMergedGeneric(both, n);
}
