// The penalty scan of side-by-side lines for one lane layout, and the masking that feeds it.
// Each instruction-set path instantiates these with its own Layout in its own file, built for
// its instructions; the functions they produce are the paths' entries below.
#pragma once

#include "mask_patterns.h"
#include "packed_lines.h"
#include "penalty_rules.h"

template <class Layout>
VANTREL_ALWAYS_INLINE int ScoreSideBySideLines(const SideBySideLines& lines, int n) {
    // The lanes outside the symbol, and those whose next lane is inside too, in both halves.
    std::uint64_t outside[sideBySideWords];
    std::uint64_t pairs[sideBySideWords] = {};
    for (int w = 0; w < rowWordOffset; ++w) {
        outside[w] = outside[rowWordOffset + w] = ~LaneMask(n, w);
        pairs[w] = pairs[rowWordOffset + w] = LaneMask(n - 1, w);
    }
    const auto D = [&lines](int t) { return Layout::Load(lines.line[t + 1]); };
    return penalty::ScoreSideBySide<Layout>(D, n, Layout::Load(outside), Layout::Load(pairs));
}

template <class Layout>
VANTREL_ALWAYS_INLINE void ScoreMasksOfSideBySideLines(const SideBySideLines& base,
                                                       const PackedLines& free, int n,
                                                       SideBySideLines& masked, int scores[8]) {
    ClearGuards(masked, n);
    for (int mask = 0; mask < 8; ++mask) {
        const auto& pattern = maskSideBySideBits[mask];
        for (int t = 0, phase = 0; t < n; ++t, phase = phase == 11 ? 0 : phase + 1) {
            Layout::Store(masked.line[t + 1],
                          Layout::Load(base.line[t + 1]) ^ (Layout::LoadFree(free.line[t + 1]) &
                                                            Layout::Load(pattern[phase].data())));
        }
        scores[mask] = ScoreSideBySideLines<Layout>(masked, n);
    }
}

// The entries of each path; the wide ones exist where the build targets x86-64.
namespace penalty_paths {
int PortableScore(const SideBySideLines& lines, int n);
void PortableScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                        SideBySideLines& masked, int scores[8]);
int Avx2Score(const SideBySideLines& lines, int n);
void Avx2ScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                    SideBySideLines& masked, int scores[8]);
int Avx512Score(const SideBySideLines& lines, int n);
void Avx512ScoreSmallMasks(const PackedLines& base, const PackedLines& free, int n,
                           SideBySideLines& masked, int scores[8]);
void Avx512ScoreMasks(const SideBySideLines& base, const PackedLines& free, int n,
                      SideBySideLines& masked, int scores[8]);
}  // namespace penalty_paths
