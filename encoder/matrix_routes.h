// The two routes from codewords to the finished module matrix. The byte route places, masks and
// finishes module bytes one by one and runs on any processor. The packed route draws the
// function patterns into packed columns, deposits the codeword bits into them with the bit
// deposit instruction (BMI2), scores the masks on those lines and expands only the finished
// symbol into module bytes (AVX2). Both give the same matrix, bit for bit.
#pragma once

#include <array>
#include <cstdint>

#include "module_matrix.h"
#include "packed_lines.h"

// packedAvx512 is the packed route with the finished symbol expanded by AVX-512.
enum class MatrixRoute { Bytes, Packed, PackedAvx512 };

bool MatrixRouteSupported(MatrixRoute route);
MatrixRoute SelectedMatrixRoute();
const char* MatrixRouteName(MatrixRoute route);
// Routes every later Encode through `route`, for the tests; false, changing nothing, where this
// processor or build lacks it.
bool SelectMatrixRoute(MatrixRoute route);

// The packed route's two copies of the codewords: zeros for streamPadding bytes past the last
// codeword, and room for whole vectors after them.
inline constexpr int streamPadding = 16;
inline constexpr int streamBytes = 3706 + streamPadding + 32;

namespace packed_route {

// forward := the `total` codewords then zero bytes; reversed := the same with the bits of every
// byte reversed, so that a little-endian read yields the stream's bits first bit lowest.
void PrepareStreams(const std::uint8_t* codewords, int total, std::uint8_t* forward,
                    std::uint8_t* reversed);

// The codeword bits in the two-column zigzag from the bottom-right corner, ORed into `columns`
// at the free modules of a symbol of side n; the remainder modules receive 0.
void PlaceStream(const std::uint8_t* forward, const std::uint8_t* reversed, int n,
                 const PackedLines& free, PackedLines& columns);

// modules := for every column x below n, base ^ (free & pattern[x % 12]) as 0/1 bytes, 0 past n;
// every column from n on all 0. Every byte outside the first `dirtySide` columns and rows is 0
// already, so only the bytes inside them are cleared.
void ExpandColumns(const PackedLines& base, const PackedLines& free,
                   const std::array<std::array<std::uint64_t, lineWords>, 12>& pattern, int n,
                   int dirtySide, ModuleMatrix& modules);

// The same with AVX-512 (BW): three masked byte moves a column.
void ExpandColumnsAvx512(const PackedLines& base, const PackedLines& free,
                         const std::array<std::array<std::uint64_t, lineWords>, 12>& pattern, int n,
                         int dirtySide, ModuleMatrix& modules);

}  // namespace packed_route
