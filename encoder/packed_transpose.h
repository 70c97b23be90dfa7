// The ways a 64 x 64 block of bit lanes is transposed: by halves in plain 64-bit words on any
// processor, or with AVX-512 byte permutes and GFNI's bit-matrix transform, which turns a whole
// 8 x 8 block of bits over in one instruction.
#pragma once

#include <cstdint>

enum class TransposePath { Portable, GfniAvx512 };

bool TransposePathSupported(TransposePath path);
TransposePath SelectedTransposePath();
const char* TransposePathName(TransposePath path);
// Routes every later transposition through `path`, for the tests; false, changing nothing, where
// this processor or build lacks it.
bool SelectTransposePath(TransposePath path);

// Transposes the 64 x 64 bit block in place on the selected path: bit j of a[i] trades places
// with bit i of a[j].
void TransposeBlock64(std::uint64_t a[64]);

namespace transpose_paths {
void GfniAvx512TransposeBlock(std::uint64_t a[64]);
}  // namespace transpose_paths
