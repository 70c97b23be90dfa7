// The penalty score of a symbol from its bit-packed columns and rows.
#pragma once

#include "packed_lines.h"

// The encoder's penalty score (runs, blocks, finder-like patterns, proportion) of the symbol of
// side n whose dark modules are the 1 lanes of `columns` and, the same modules transposed, of
// `rows`. Equal to ScorePenalty on the module bytes they were packed from.
int PackedPenalty(const PackedLines& columns, const PackedLines& rows, int n);

// Symbols of fewer than 32 modules a side (versions 1 to 3) fit two lines into one word: `both`
// holds the columns in lanes 0 to 31 and the rows in lanes 32 to 63 of word 0 of each line.
void MergeSmallSymbol(const PackedLines& columns, const PackedLines& rows, int n,
                      PackedLines& both);

// PackedPenalty of a small symbol (n below 32) in that merged form.
int MergedPackedPenalty(const PackedLines& both, int n);
