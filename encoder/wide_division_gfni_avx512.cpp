// The wide division with GFNI built for AVX-512 as well: the same 256-bit steps, with the 32
// vector registers that AVX-512 gives and the matrices broadcast from memory, so that the
// remainders of up to 30 codewords stay in registers. Built with AVX-512 and GFNI for this file
// alone; called only where the processor has both.
#include "gfni_lanes.h"

namespace division_paths {

void GfniAvx512Divide(const InterleavedBlocks& in, std::uint8_t* ecc) {
    DivideInterleaved<GfniLanes>(in, ecc);
}

}  // namespace division_paths
