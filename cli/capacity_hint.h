// The figures behind "the data does not fit": what each level holds and what
// would fit instead.
#pragma once

#include <cstdint>
#include <string>

// The most input bytes a version-40 symbol holds at `level` (0 to 3):
// 2,953 at L, 2,331 at M, 1,663 at Q, 1,273 at H.
std::uint32_t LargestInputAt(int level);

// One line for the user: the input's size, what `level` holds, and a remedy
// (a lower level that holds it, or packing when it was not used). With
// moreThanSize the input is known only to be larger than inputSize (a stream
// that was not read to its end).
std::string CapacityHint(std::uint64_t inputSize, int level, bool packed,
                         bool moreThanSize = false);
