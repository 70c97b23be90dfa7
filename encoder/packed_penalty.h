// The penalty score of a symbol from its bit-packed columns and rows.
#pragma once

#include "packed_lines.h"

// The encoder's penalty score (penalty_rules.h) of the symbol of side n whose dark modules are
// the 1 lanes of `columns` (its rows are transposed from them). Equal to ScorePenalty on the
// module bytes they were packed from.
int PackedPenalty(const PackedLines& columns, int n);

// Symbols of fewer than 32 modules a side (versions 1 to 3) fit two lines into one word: `both`
// holds the columns in lanes 0 to 31 and the rows in lanes 32 to 63 of word 0 of each line.
void MergeSmallSymbol(const PackedLines& columns, const PackedLines& rows, int n,
                      PackedLines& both);

// PackedPenalty of a small symbol (n below 32) in that merged form.
int MergedPackedPenalty(const PackedLines& both, int n);

// The scores of the eight masks of a small symbol (n below 32) in the merged form: line t under
// mask m is base ^ (free & maskMergedBits[m][t % 12]). `masked` is scratch.
void ScoreSmallMasks(const PackedLines& base, const PackedLines& free, int n,
                     SideBySideLines& masked, int scores[8]);

// The scores of the eight masks of a symbol of side n from 32 up: line t under mask m is
// base ^ (free & maskSideBySideBits[m][t % 12]), where `free`, the modules a mask may invert,
// are the same along columns and rows and so given once, as columns. `masked` is scratch.
void ScoreMasksSideBySide(const SideBySideLines& base, const PackedLines& free, int n,
                          SideBySideLines& masked, int scores[8]);

// The ways the side-by-side lines are scanned: one for any processor, and wide vectors where the
// processor has them. The widest it supports is chosen on the first score.
enum class PenaltyPath { Portable, Avx2, Avx512 };

bool PenaltyPathSupported(PenaltyPath path);
PenaltyPath SelectedPenaltyPath();
const char* PenaltyPathName(PenaltyPath path);
// Routes every later score through `path`, for the tests that hold each path to the reference.
// Returns false, changing nothing, where this processor or build lacks the path.
bool SelectPenaltyPath(PenaltyPath path);
