// The four penalty rules that choose the mask, each written once: its weight, and the piece of a
// scan that finds what it counts.
//
// The score follows the four rules of ISO/IEC 18004 with this encoder's own details, which
// decide the mask a given input gets and so must stay as they are:
//   runs        a maximal run of L >= 6 modules of one colour along a line adds
//               runWeight + (L - 5); a run of exactly five scores nothing;
//   blocks      every 2 x 2 block of one colour adds blockWeight, overlapping blocks each;
//   finder-like dark, light, dark, dark, dark, light, dark with a light module (or the edge) on
//               both sides adds finderWeight, along the columns and along the rows;
//   proportion  proportionWeight for every full 5 % that the truncated share of light modules
//               lies off 50 %.
//
// The scan pieces work on bit-packed lines in any lane layout. A Word holds one module of many
// lines, one line per lane, so a step along the lines handles all of them at once: lines are cut
// into runs by comparing neighbouring words, and patterns are found by ANDing words at fixed
// distances. Every layout keeps the columns of the symbol in some lanes and its rows in others,
// so a scan over all lines covers both directions of the line rules, and sees each 2 x 2 block
// and each dark module twice, once among the columns and once among the rows. A layout supplies
// the Word with its bit operators, a Tally of set lanes, ShiftDown (lane k takes the module of
// lane k + 1), and the few combinations of three to five words that wide registers do in one or
// two instructions (DifferOr, NoneOf, AllOf, OnlyMiddle, AllEqual).
#pragma once

#include "always_inline.h"

namespace penalty {

inline constexpr int runWeight = 3;
inline constexpr int blockWeight = 3;
inline constexpr int finderWeight = 40;
inline constexpr int proportionWeight = 10;

// Runs from the windows of six equal modules: a run of L >= 6 holds L - 5 of them, and its
// first window is the one whose predecessor is no window.
VANTREL_ALWAYS_INLINE constexpr int RunPenalty(int windows, int firstWindows) {
    return windows + runWeight * firstWindows;
}

VANTREL_ALWAYS_INLINE constexpr int BlockPenalty(int blocks) {
    return blockWeight * blocks;
}

VANTREL_ALWAYS_INLINE constexpr int FinderLikePenalty(int patterns) {
    return finderWeight * patterns;
}

VANTREL_ALWAYS_INLINE constexpr int ProportionPenalty(int darkModules, int modules) {
    const int percent = 100 * (modules - darkModules) / modules;
    const int off = percent < 50 ? 50 - percent : percent - 50;
    return proportionWeight * (off / 5);
}

static_assert(RunPenalty(1, 1) == 4 && RunPenalty(5, 1) == 8);  // runs of 6 and 10
static_assert(ProportionPenalty(50, 100) == 0 && ProportionPenalty(44, 100) == 10);
static_assert(ProportionPenalty(54, 100) == 0 && ProportionPenalty(55, 100) == 10);
static_assert(ProportionPenalty(40, 100) == 20 && ProportionPenalty(0, 441) == 100);

// Runs along a scan: x_k marks the lanes where module t + k differs from module t + k + 1, and
// every lane outside the symbol; the window of six modules t to t + 5 is of one colour where none
// of x_0 to x_4 is set. D(t) is line t's word; Step(t) for t from 0 up to n - 6 in order.
template <class Layout, class Line>
class RunWindows {
    using Word = typename Layout::Word;

  public:
    VANTREL_ALWAYS_INLINE RunWindows(const Line& line, Word outsideLanes)
        : D(line),
          outside(outsideLanes),
          x0(Layout::DifferOr(D(0), D(1), outside)),
          x1(Layout::DifferOr(D(1), D(2), outside)),
          x2(Layout::DifferOr(D(2), D(3), outside)),
          x3(Layout::DifferOr(D(3), D(4), outside)),
          previous(Layout::Zero()) {}

    VANTREL_ALWAYS_INLINE void Step(int t) {
        const Word x4 = Layout::DifferOr(D(t + 4), D(t + 5), outside);
        const Word window = Layout::NoneOf(x0, x1, x2, x3, x4);
        windows.Add(window);
        firstWindows.Add(Layout::AndNot(previous, window));
        previous = window;
        x0 = x1;
        x1 = x2;
        x2 = x3;
        x3 = x4;
    }

    typename Layout::Tally windows;
    typename Layout::Tally firstWindows;

  private:
    const Line& D;
    const Word outside;
    Word x0, x1, x2, x3;
    Word previous;
};

// Finder-like patterns along a scan: a pattern starting at t is a dark module between light ones
// at t and at t + 6 (their light sides are the pattern's light surroundings, the guard lines
// standing for the edges), and dark t + 2 to t + 4. Step(t) for t from 0 up to n - 7 in order.
template <class Layout, class Line>
class FinderLikePatterns {
    using Word = typename Layout::Word;

  public:
    VANTREL_ALWAYS_INLINE explicit FinderLikePatterns(const Line& line)
        : D(line),
          i0(Isolated(0)),
          i1(Isolated(1)),
          i2(Isolated(2)),
          i3(Isolated(3)),
          i4(Isolated(4)),
          i5(Isolated(5)) {}

    VANTREL_ALWAYS_INLINE void Step(int t) {
        const Word i6 = Isolated(t + 6);
        patterns.Add(Layout::AllOf(i0, D(t + 2), D(t + 3), D(t + 4), i6));
        i0 = i1;
        i1 = i2;
        i2 = i3;
        i3 = i4;
        i4 = i5;
        i5 = i6;
    }

    typename Layout::Tally patterns;

  private:
    VANTREL_ALWAYS_INLINE Word Isolated(int t) const {
        return Layout::OnlyMiddle(D(t - 1), D(t), D(t + 1));
    }

    const Line& D;
    Word i0, i1, i2, i3, i4, i5;
};

// 2 x 2 blocks between lines t and t + 1: lanes k where both lines agree in lanes k and k + 1.
// `pairLanes` holds the lanes k whose lane k + 1 lies inside the symbol too. Step(t) for t from 0
// up to n - 2 in order: each line is shifted once, for the first step that meets it.
template <class Layout, class Line>
class Blocks {
    using Word = typename Layout::Word;

  public:
    VANTREL_ALWAYS_INLINE Blocks(const Line& line, Word pairLanes)
        : D(line), pairs(pairLanes), shifted(Layout::ShiftDown(D(0))) {}

    VANTREL_ALWAYS_INLINE void Step(int t) {
        const Word next = Layout::ShiftDown(D(t + 1));
        blocks.Add(Layout::AllEqual(D(t), D(t + 1), shifted, next) & pairs);
        shifted = next;
    }

    typename Layout::Tally blocks;

  private:
    const Line& D;
    const Word pairs;
    Word shifted;  // line t shifted, for Step(t)
};

// What a scan over every column and every row of a symbol counts for the four rules; each 2 x 2
// block and each dark module is seen twice, once among the columns and once among the rows.
template <class Layout>
struct Counts {
    typename Layout::Tally windows;
    typename Layout::Tally firstWindows;
    typename Layout::Tally patterns;
    typename Layout::Tally doubleBlocks;
    typename Layout::Tally doubleDark;
};

// The score of a symbol of `modules` modules from those counts.
VANTREL_ALWAYS_INLINE constexpr int Penalty(int windows, int firstWindows, int patterns,
                                            int doubleBlocks, int doubleDark, int modules) {
    return RunPenalty(windows, firstWindows) + FinderLikePenalty(patterns) +
           BlockPenalty(doubleBlocks / 2) + ProportionPenalty(doubleDark / 2, modules);
}

// The counts over the n lines D(0) to D(n - 1) of a layout that holds every column and every row
// of a symbol of side n once; D(-1) and D(n) are light guard lines, and lanes outside the symbol
// are light. `outside` holds the lanes outside the symbol, `pairLanes` as for Blocks.
template <class Layout, class Line>
VANTREL_ALWAYS_INLINE Counts<Layout> CountSideBySide(const Line& D, int n,
                                                     typename Layout::Word outside,
                                                     typename Layout::Word pairLanes) {
    RunWindows<Layout, Line> runs(D, outside);
    FinderLikePatterns<Layout, Line> finders(D);
    Blocks<Layout, Line> blocks(D, pairLanes);
    typename Layout::Tally dark;

    // One pass for all: a pattern starts at t up to n - 7, a window up to n - 6, a block up to
    // n - 2.
    int t = 0;
    for (; t + 7 <= n; ++t) {
        runs.Step(t);
        finders.Step(t);
        blocks.Step(t);
        dark.Add(D(t));
    }
    runs.Step(t);
    for (; t + 1 < n; ++t) {
        blocks.Step(t);
        dark.Add(D(t));
    }
    dark.Add(D(t));
    return {runs.windows, runs.firstWindows, finders.patterns, blocks.blocks, dark};
}

// All four rules over such lines, for a layout that holds one symbol.
template <class Layout, class Line>
VANTREL_ALWAYS_INLINE int ScoreSideBySide(const Line& D, int n, typename Layout::Word outside,
                                          typename Layout::Word pairLanes) {
    const Counts<Layout> c = CountSideBySide<Layout>(D, n, outside, pairLanes);
    return Penalty(c.windows.Total(), c.firstWindows.Total(), c.patterns.Total(),
                   c.doubleBlocks.Total(), c.doubleDark.Total(), n * n);
}

}  // namespace penalty
