// The penalty score of a symbol from its bit-packed columns and rows.
#pragma once

#include "packed_lines.h"

// The encoder's penalty score (runs, blocks, finder-like patterns, proportion) of the symbol of
// side n whose dark modules are the 1 lanes of `columns` and, the same modules transposed, of
// `rows`. Equal to ScorePenalty on the module bytes they were packed from.
int PackedPenalty(const PackedLines& columns, const PackedLines& rows, int n);
