// The penalty rules and the data masks written out plainly, one module at a time, as the
// reference that the encoder's bit-packed scoring and table-driven masking are held to.
#pragma once

#include "module_matrix.h"

// The encoder's penalty score of the n x n matrix `modules` (dark where byte & 0x11): runs of
// six or more add their length minus two, every 2 x 2 block of one colour adds 3, a finder-like
// pattern with a light module or the edge on both sides adds 40, and the truncated share of light
// modules adds 10 for every full 5 % off 50 %.
int ReferencePenalty(const ModuleMatrix& modules, int n);

// Whether data mask `mask` inverts the module in row i, column j.
bool ReferenceMaskInverts(int mask, int i, int j);

// Sets MaskedBit of every module without Function to DataBit XOR the mask condition.
void ReferenceApplyMask(ModuleMatrix& modules, int n, int mask);
